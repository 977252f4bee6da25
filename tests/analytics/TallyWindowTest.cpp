// The analytics session follows the program's window: minimised, the app
// has left the screen and the session pauses; restored, it resumes. Under
// Xvfb, with the window host of window mode.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "analytics/Tally.h"
#include "analytics/TallyImpl.h"
#include "analytics/TallySession.h"
#include "platform/core/SerialQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"
#include "support/TestEnvironment.h"
#include "support/Xvfb.h"

namespace analytics {
namespace {

class TallyWindowTest : public vxtest::VexloTest {
 protected:
  // Undoes the fixture's setup: shuts the analytics down and puts back the shared application that
  // `previousApp_` saved, so later tests see the application they had before.
  ~TallyWindowTest() override {
    Tally::shutdown();
    plat::Application::setShared(previousApp_);
  }
  // Drains the analytics queue so every step already queued has run, then reads the current
  // session on that queue with a blocking `sync`, so the pointer returned reflects all the events
  // posted before the call.
  std::shared_ptr<TallySession> live() {
    std::shared_ptr<TallySession> s;
    auto impl = TallyImpl::instance();
    impl->queue().drain();
    impl->queue().sync([&] { s = impl->sessionOnQueue(); });
    return s;
  }
  // `setShared` installs a fresh `Application` for this test and returns the one it replaces,
  // which the destructor restores; being a member initializer, it runs before the test body calls
  // `launch()`.
  std::shared_ptr<plat::Application> previousApp_ = plat::Application::setShared(std::make_shared<plat::Application>());
};

TEST_F(TallyWindowTest, MinimisingTheWindowPausesTheSessionAndRestoringItResumes) {
  static vxtest::Xvfb x;  // SDL keeps its first display for the process
  if (!x.running()) GTEST_SKIP() << "Xvfb is not installed";
  // SDL reads `DISPLAY` when it connects, so it must point at the Xvfb server before the window or
  // the host is opened.
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
  window->makeKeyAndVisible();
  Tally::setSessionReportsOnPauseEnabled(false);
  Tally::startSession("WINDOWKEY0123456789A");
  auto& app = plat::Application::shared();
  app.launch();
  // Kept to compare with the session after the window returns: equal pointers mean the session
  // resumed rather than being replaced.
  auto session = live();
  ASSERT_TRUE(session);
  plat::WindowHost host(0.5);
  auto opened = host.open("Vexlo analytics test");
  ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
  // Pumps the host's events until the application reaches `state`, at most 500 times 10 ms apart
  // (about five seconds); it gives false early if `pump()` reports the host gone, or if the state
  // was never reached.
  auto pumpUntil = [&](plat::ApplicationState state) {
    for (int i = 0; i < 500 && app.applicationState() != state; ++i) {
      if (!host.pump()) return false;
      SDL_Delay(10);
    }
    return app.applicationState() == state;
  };
  // Hiding the host's window is the minimise here; the application state must follow it to
  // `Background` before the session is checked.
  SDL_HideWindow(SDL_GetWindowFromID(host.windowId()));
  ASSERT_TRUE(pumpUntil(plat::ApplicationState::Background));
  EXPECT_TRUE(live()->isPaused());
  SDL_ShowWindow(SDL_GetWindowFromID(host.windowId()));
  ASSERT_TRUE(pumpUntil(plat::ApplicationState::Active));
  EXPECT_EQ(live(), session) << "back within the continue interval: the same session";
  EXPECT_FALSE(live()->isPaused());
  host.close();
  // Unset so that later tests in the same process do not connect to this test's Xvfb display.
  unsetenv("DISPLAY");
}

}  // namespace
}  // namespace analytics

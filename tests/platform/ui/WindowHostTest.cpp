#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "support/Xvfb.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WindowHost.h"


using namespace plat;

namespace {

// SDL's video stays connected to the first display it opened for the rest
// of the process, so every test here shares one server.
vxtest::Xvfb& sharedXvfb() {
  static vxtest::Xvfb x;
  return x;
}

// Every window here opens on the shared server, with SDL's sound off; the
// display is forgotten again after each test, passed or failed.
class WindowHostTest : public vxtest::UiTest {
 protected:
  // False when there is no server to open a window on.
  bool onSharedDisplay() {
    vxtest::Xvfb& x = sharedXvfb();
    if (!x.running()) return false;
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
  }
  void TearDown() override {
    unsetenv("DISPLAY");
    vxtest::UiTest::TearDown();
  }
};

TEST_F(WindowHostTest, OpensUnderXvfbAndTheMouseIsTheFinger) {
  if (!onSharedDisplay()) GTEST_SKIP() << "Xvfb is not installed";
  auto button = std::make_shared<Button>(Rect(0, 0, 320, 568));
  int taps = 0;
  button->addTarget(this, [&](Control&) { ++taps; }, kControlEventTouchUpInside);
  window->addSubview(button);
  WindowHost host(0.5);
  auto opened = host.open("Vexlo test");
  ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
  EXPECT_TRUE(host.pump());
  EXPECT_EQ(host.framesShown(), 1);
  // Composed at the size shown, the window takes the frame pixel for pixel.
  EXPECT_EQ(host.lastComposedRect(), Rect(0, 0, 320, 568));
  // A click in the middle of the 320 x 568 window.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 160;
  e.button.y = 284;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  EXPECT_TRUE(host.pump());
  EXPECT_EQ(taps, 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(host.pump());
  EXPECT_FALSE(host.isOpen());
}

// Clicks the left button at (x, y) of the window.
void click(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
}

TEST_F(WindowHostTest, AResizedWindowScalesThePhoneAndTheMouseFollows) {
  if (!onSharedDisplay()) GTEST_SKIP() << "Xvfb is not installed";
  int left = 0, right = 0;
  addRedAndBlueHalves(left, right);
  WindowHost host(0.5);
  auto opened = host.open("Vexlo test");
  ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
  ASSERT_TRUE(host.pump());
  // 640 x 568: the phone is shown 320 x 568 between bars of 160 on each side.
  SDL_Window* shown = SDL_GetWindowFromID(host.windowId());
  ASSERT_NE(shown, nullptr);
  SDL_SetWindowSize(shown, 640, 568);
  ASSERT_TRUE(host.pump());
  int w = 0, h = 0;
  SDL_GetWindowSize(shown, &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 568);
  // What the window shows: a black bar, then the two halves.
  auto shownAt = [&](int px, int py) {
    Uint32 pixel = 0;
    const SDL_Rect one{px, py, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(shown), &one, SDL_PIXELFORMAT_RGB888, &pixel, 4), 0);
    return pixel & 0xffffff;
  };
  EXPECT_EQ(shownAt(80, 284), 0x000000u);
  EXPECT_EQ(shownAt(240, 284), 0xff0000u);
  EXPECT_EQ(shownAt(400, 284), 0x0000ffu);
  EXPECT_EQ(shownAt(560, 284), 0x000000u);
  click(100, 284);  // on the left bar: no touch
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(left + right, 0);
  click(200, 284);  // the phone's point 40: the left half
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 0);
  click(400, 284);  // the phone's point 240: the right half
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(right, 1);
  host.close();
}

// A picture of one colour.
std::shared_ptr<Image> plain(int w, int h, Color c) {
  GraphicsContext gc(Size{double(w), double(h)}, 2.0);
  gc.setFillColor(c);
  gc.fillRect(Rect(0, 0, w, h));
  return gc.makeImage();
}

// The window's pixel at (x, y) as 0xRRGGBB.
uint32_t shownAt(const WindowHost& host, int x, int y) {
  Uint32 pixel = 0;
  const SDL_Rect one{x, y, 1, 1};
  EXPECT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(SDL_GetWindowFromID(host.windowId())), &one, SDL_PIXELFORMAT_RGB888,
                                 &pixel, 4),
            0);
  return pixel & 0xffffff;
}

// On the virtual clock: nothing changed composes nothing, however much time
// passes; a change composes one frame (new contents of a layer only its
// rectangle); an animation composes every pass while it runs and once more
// when it ends.
TEST_F(WindowHostTest, ComposesOnlyWhenSomethingShownChanged) {
  if (!onSharedDisplay()) GTEST_SKIP() << "Xvfb is not installed";
  window->setBackgroundColor(Color::white());
  auto preview = std::make_shared<ImageView>(Rect(40, 100, 100, 50));
  preview->setImage(plain(100, 50, Color::rgb(255, 0, 0)));
  window->addSubview(preview);
  auto button = std::make_shared<View>(Rect(200, 400, 60, 60));
  button->setBackgroundColor(Color::rgb(0, 0, 255));
  window->addSubview(button);
  WindowHost host(1.0);
  auto opened = host.open("Vexlo test");
  ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(host.framesComposed(), 1);
  EXPECT_EQ(host.lastComposedRect(), Rect(0, 0, 640, 1136));

  // Idle: time passes, timers fire elsewhere, nothing shown changes.
  auto timer = loop().scheduleTimer(0.05, true, [](Timer&) {});
  for (int i = 0; i < 10; ++i) {
    loop().advance(0.1);
    ASSERT_TRUE(host.pump());
  }
  timer->invalidate();
  EXPECT_EQ(host.framesComposed(), 1);
  EXPECT_EQ(host.framesShown(), 1);
  // Setting what is already there is no change either.
  button->setBackgroundColor(Color::rgb(0, 0, 255));
  preview->setFrame(Rect(40, 100, 100, 50));
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(host.framesComposed(), 1);

  // New pixels in the preview: its rectangle alone, and the window shows them.
  preview->layer().setContents(plain(100, 50, Color::rgb(0, 255, 0)));
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(host.framesComposed(), 2);
  EXPECT_EQ(host.lastComposedRect(), Rect(79, 199, 202, 102));  // a pixel around for snapping
  EXPECT_EQ(host.framesShown(), 2);
  EXPECT_EQ(shownAt(host, 180, 250), 0x00ff00u);  // at scale 1, two pixels a point
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(host.framesComposed(), 2);
  // So is a new picture of the same size given to the image view (a blink's
  // next lid, say): the view still draws no content of its own.
  preview->setImage(plain(100, 50, Color::rgb(255, 255, 0)));
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(host.lastComposedRect(), Rect(79, 199, 202, 102));
  EXPECT_EQ(shownAt(host, 180, 250), 0xffff00u);
  // A picture stretched over the view, taken away, given at another size or
  // hidden, changes only the view's place too.
  const std::function<void()> inPlace[] = {
      [&] { preview->setImage(nullptr); },
      [&] { preview->setImage(plain(30, 20, Color::rgb(255, 0, 255))); },
      [&] { preview->setHidden(true); },
      [&] { preview->setHidden(false); },
  };
  const uint32_t shown[] = {0xffffffu, 0xff00ffu, 0xffffffu, 0xff00ffu};
  for (size_t i = 0; i < std::size(inPlace); ++i) {
    SCOPED_TRACE(i);
    const int composed = host.framesComposed();
    inPlace[i]();
    ASSERT_TRUE(host.pump());
    EXPECT_EQ(host.framesComposed(), composed + 1);
    EXPECT_EQ(host.lastComposedRect(), Rect(79, 199, 202, 102));
    EXPECT_EQ(shownAt(host, 180, 250), shown[i]);
  }
  const int pictures = host.framesComposed();

  // A move is a change of the whole frame.
  button->setFrame(Rect(200, 300, 60, 60));
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(host.framesComposed(), pictures + 1);
  EXPECT_EQ(host.lastComposedRect(), Rect(0, 0, 640, 1136));
  EXPECT_EQ(shownAt(host, 460, 660), 0x0000ffu);
  EXPECT_EQ(shownAt(host, 460, 860), 0xffffffu);

  // A half-second fade: a frame per pass while it runs, one at its end.
  auto fade = BasicAnimation::make("opacity");
  fade->setFromValue(1.0);
  fade->setToValue(0.0);
  fade->setDuration(0.5);
  button->layer().addAnimation(fade, "fade");
  int passes = 0;
  for (; passes < 10; ++passes) {
    ASSERT_TRUE(host.pump());
    loop().advance(DisplayLink::kFrameDuration);
  }
  EXPECT_EQ(host.framesComposed(), pictures + 1 + passes);
  loop().advance(1.0);
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(host.framesComposed(), pictures + 2 + passes);
  EXPECT_EQ(shownAt(host, 460, 660), 0x0000ffu);  // the model's opacity again
  for (int i = 0; i < 5; ++i) {
    loop().advance(0.1);
    ASSERT_TRUE(host.pump());
  }
  EXPECT_EQ(host.framesComposed(), pictures + 2 + passes);

  // An animation that holds still composes nothing until it moves, and then
  // only where the layer was and is.
  auto hold = KeyframeAnimation::make("position.x");
  hold->setValues({230.0, 230.0, 250.0});
  hold->setKeyTimes({0, 0.5, 1.0});
  hold->setDuration(2.0);
  button->layer().addAnimation(hold, "hold");
  ASSERT_TRUE(host.pump());  // the animation's start is a change of its own
  const int held = host.framesComposed();
  for (int i = 0; i < 10; ++i) {
    loop().advance(0.08);
    ASSERT_TRUE(host.pump());
  }
  EXPECT_EQ(host.framesComposed(), held);
  loop().advance(0.5);
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(host.framesComposed(), held + 1);
  const Rect moved = host.lastComposedRect();
  EXPECT_TRUE(moved.contains(Point{400, 600}));   // the button's corner before
  EXPECT_LT(moved.width(), 200);                  // not the whole frame
  EXPECT_LT(moved.height(), 200);
  button->layer().removeAnimationForKey("hold");
  ASSERT_TRUE(host.pump());

  // Contents of a layer in no window shown compose nothing.
  auto stray = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
  stray->setImage(plain(10, 10, Color::white()));
  ASSERT_TRUE(host.pump());
  const int before = host.framesComposed();
  stray->layer().setContents(plain(10, 10, Color::black()));
  ASSERT_TRUE(host.pump());
  EXPECT_EQ(host.framesComposed(), before);
  host.close();
}

// Two sprites moving at opposite corners: each frame draws their two places
// again, not the box around both (most of the screen), and the window shows
// both where they now are.
TEST_F(WindowHostTest, SpritesFarApartAreComposedEachInItsOwnPlace) {
  if (!onSharedDisplay()) GTEST_SKIP() << "Xvfb is not installed";
  window->setBackgroundColor(Color::white());
  auto top = std::make_shared<View>(Rect(10, 10, 40, 40));
  top->setBackgroundColor(Color::rgb(255, 0, 0));
  window->addSubview(top);
  auto bottom = std::make_shared<View>(Rect(260, 510, 40, 40));
  bottom->setBackgroundColor(Color::rgb(0, 0, 255));
  window->addSubview(bottom);
  WindowHost host(1.0);
  auto opened = host.open("Vexlo test");
  ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
  ASSERT_TRUE(host.pump());
  auto slide = [](double from, double to) {
    auto a = BasicAnimation::make("position.x");
    a->setFromValue(from);
    a->setToValue(to);
    a->setDuration(1.0);
    return a;
  };
  top->layer().addAnimation(slide(30, 60), "slide");
  bottom->layer().addAnimation(slide(280, 250), "slide");
  ASSERT_TRUE(host.pump());
  for (int i = 0; i < 5; ++i) {
    loop().advance(0.1);
    ASSERT_TRUE(host.pump());
    ASSERT_EQ(host.lastComposedRects().size(), 2u);
    for (const Rect& r : host.lastComposedRects()) EXPECT_LT(r.width() * r.height(), 0.05 * 640 * 1136);
  }
  // Half-way: the red one spans 25 to 65 points (from 10 to 50), the blue
  // one 245 to 285 (from 260 to 300); at scale 1, two pixels a point.
  EXPECT_EQ(shownAt(host, 2 * 60, 2 * 30), 0xff0000u);
  EXPECT_EQ(shownAt(host, 2 * 20, 2 * 30), 0xffffffu);
  EXPECT_EQ(shownAt(host, 2 * 246, 2 * 530), 0x0000ffu);
  EXPECT_EQ(shownAt(host, 2 * 286, 2 * 530), 0xffffffu);
  host.close();
}

// Shown pixel for pixel the frame goes straight into the window's pixels;
// dimmed, the renderer puts it through its texture instead. Whichever way a
// frame goes, the window shows the latest one, also after frames that went
// the other way, and the dimmed picture is the frame under the shade.
TEST_F(WindowHostTest, TheWindowShowsTheLatestFrameWhicheverWayItIsPut) {
  if (!onSharedDisplay()) GTEST_SKIP() << "Xvfb is not installed";
  const double brightness = Screen::main().brightness();
  window->setBackgroundColor(Color::white());
  auto patch = std::make_shared<View>(Rect(40, 100, 100, 50));
  patch->setBackgroundColor(Color::rgb(255, 0, 0));
  window->addSubview(patch);
  WindowHost host(1.0);
  auto opened = host.open("Vexlo test");
  ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
  ASSERT_TRUE(host.pump());
  struct Step {
    double brightness;
    Color patch;
    uint32_t shownPatch, shownElsewhere;  // at (180, 250) and (400, 700), pixels
  };
  // A shade of (dim - 0.5) x 255 = 76 over the picture at brightness 0.2.
  const Step steps[] = {
      {1.0, Color::rgb(0, 255, 0), 0x00ff00u, 0xffffffu},  // in place, straight into the window
      {0.2, Color::rgb(0, 255, 0), 0x00b300u, 0xb3b3b3u},  // dimmed: the renderer takes over
      {0.2, Color::rgb(0, 0, 255), 0x0000b3u, 0xb3b3b3u},  // in place through the renderer
      {1.0, Color::rgb(0, 0, 255), 0x0000ffu, 0xffffffu},  // straight again
      {1.0, Color::rgb(255, 255, 0), 0xffff00u, 0xffffffu},
      {0.2, Color::rgb(255, 255, 0), 0xb3b300u, 0xb3b3b3u},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    Screen::main().setBrightness(steps[i].brightness);
    patch->setBackgroundColor(steps[i].patch);
    ASSERT_TRUE(host.pump());
    EXPECT_EQ(shownAt(host, 180, 250), steps[i].shownPatch);
    EXPECT_EQ(shownAt(host, 400, 700), steps[i].shownElsewhere);
  }
  Screen::main().setBrightness(brightness);
  host.close();
}

// Minimised, the window's app has left the screen as a phone's app does
// when the person leaves it; restored, it comes back. Without a window
// manager the desktop minimises by unmapping the window, as SDL's hide does.
TEST_F(WindowHostTest, MinimisingAndRestoringTheWindowSendTheAppToTheBackgroundAndBack) {
  if (!onSharedDisplay()) GTEST_SKIP() << "Xvfb is not installed";
  auto& app = Application::shared();
  app.launch();
  std::vector<std::string> posted;
  auto& center = NotificationCenter::defaultCenter();
  std::vector<ObserverHandle> observers;
  for (const char* name : {kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
                           kApplicationWillEnterForegroundNotification, kApplicationDidBecomeActiveNotification})
    observers.emplace_back(center, center.addObserver(name, nullptr, [&posted](const Notification& n) {
                             posted.push_back(n.name);
                           }));
  WindowHost host(0.5);
  auto opened = host.open("Vexlo test");
  ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
  ASSERT_TRUE(host.pump());
  auto pumpUntil = [&](ApplicationState state) {
    for (int i = 0; i < 400 && app.applicationState() != state; ++i) {
      if (!host.pump()) return false;
      SDL_Delay(10);
    }
    return app.applicationState() == state;
  };
  SDL_HideWindow(SDL_GetWindowFromID(host.windowId()));
  ASSERT_TRUE(pumpUntil(ApplicationState::Background));
  EXPECT_EQ(posted, (std::vector<std::string>{kApplicationWillResignActiveNotification,
                                              kApplicationDidEnterBackgroundNotification}));
  SDL_ShowWindow(SDL_GetWindowFromID(host.windowId()));
  ASSERT_TRUE(pumpUntil(ApplicationState::Active));
  EXPECT_EQ(posted, (std::vector<std::string>{kApplicationWillResignActiveNotification,
                                              kApplicationDidEnterBackgroundNotification,
                                              kApplicationWillEnterForegroundNotification,
                                              kApplicationDidBecomeActiveNotification}));
  // A restore it was not away for changes nothing.
  SDL_RestoreWindow(SDL_GetWindowFromID(host.windowId()));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(host.pump());
  EXPECT_EQ(posted.size(), 4u);
  host.close();
}

// A window manager may minimise a window without unmapping it, and restore
// it so: each window event alone moves the app, whichever came first.
TEST_F(WindowHostTest, EachWindowEventAloneSendsTheAppAwayOrBack) {
  if (!onSharedDisplay()) GTEST_SKIP() << "Xvfb is not installed";
  auto& app = Application::shared();
  app.launch();
  WindowHost host(0.5);
  auto opened = host.open("Vexlo test");
  ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(host.pump());
  ASSERT_EQ(app.applicationState(), ApplicationState::Active);
  const struct {
    SDL_WindowEventID event;
    const char* name;
    ApplicationState then;
  } steps[] = {
      {SDL_WINDOWEVENT_MINIMIZED, "minimised", ApplicationState::Background},
      {SDL_WINDOWEVENT_RESTORED, "restored", ApplicationState::Active},
      {SDL_WINDOWEVENT_HIDDEN, "hidden", ApplicationState::Background},
      {SDL_WINDOWEVENT_SHOWN, "shown", ApplicationState::Active},
      {SDL_WINDOWEVENT_MINIMIZED, "minimised again", ApplicationState::Background},
      {SDL_WINDOWEVENT_SHOWN, "shown after minimised", ApplicationState::Active},
  };
  for (const auto& step : steps) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = host.windowId();
    e.window.event = step.event;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    ASSERT_TRUE(host.pump());
    EXPECT_EQ(app.applicationState(), step.then) << step.name;
  }
  host.close();
}

}  // namespace

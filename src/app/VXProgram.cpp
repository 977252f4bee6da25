#include "app/VXProgram.h"

#include <cstdio>
#include <cstdlib>

#include "analytics/crash/CrashReportingAnalyticsService.h"
#include "app/VXAppDelegate.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/WindowHost.h"
#include "pose/packs/VXPackListService.h"
#include "store/VXImageCacheService.h"
#include "store/VXReleaseNotesDownloadOperation.h"
#include "store/VXStoreCatalogService.h"

namespace app {

VXAppServices wiredServices() {
  VXAppServices s;
  s.packList = std::make_shared<pose::VXPackListService>();
  s.imageCache = std::make_shared<store::VXImageCacheService>();
  s.storeCatalog = std::make_shared<store::VXStoreCatalogService>();
  s.releaseNotes = store::releaseNotesLookupFactory();
  auto& bundle = plat::Bundle::main();
  s.analytics = std::make_shared<analytics::crash::CrashReportingAnalyticsService>(
      bundle.objectForInfoDictionaryKey("CFBundleIdentifier").asString(),
      bundle.objectForInfoDictionaryKey("CFBundleVersion").asString(), plat::Paths::shared().caches());
  return s.completed();
}

bool displayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

namespace {

std::shared_ptr<VXAppDelegate> launch() {
  auto delegate = std::make_shared<VXAppDelegate>(wiredServices());
  auto& application = plat::Application::shared();
  application.setDelegate(delegate);
  application.launch();
  return delegate;
}

int runHeadless(const VXProgramOptions& options) {
  // Headless time is virtual: waits take no real time and every run of a
  // script gives the same pictures.
  auto clock = std::make_shared<plat::VirtualClock>(plat::SystemClock::shared()->wallNow());
  plat::RunLoop::setMain(std::make_shared<plat::RunLoop>(clock));
  auto delegate = launch();
  plat::ScriptRunner runner(options.outputFolder);
  std::optional<plat::Error> error =
      options.script.empty() ? runner.runText("wait 1.0\nscreenshot home\n") : runner.runFile(options.script);
  plat::Application::shared().terminate();
  delegate->waitForVersionCheck();
  if (error) {
    std::fprintf(stderr, "vexlo: %s\n", error->localizedDescription().c_str());
    return 1;
  }
  for (const auto& shot : runner.screenshots()) std::printf("%s\n", shot.c_str());
  return 0;
}

int runWindow(const VXProgramOptions& options) {
  plat::WindowHost host;
  // The window is opened before the launch so the first frame shows the home screen.
  if (auto error = host.open("Vexlo")) {
    std::fprintf(stderr, "vexlo: no window (%s); running headless\n", error->localizedDescription().c_str());
    return runHeadless(options);
  }
  auto delegate = launch();
  host.run();
  plat::Application::shared().terminate();
  delegate->waitForVersionCheck();
  return 0;
}

}  // namespace

int runProgram(const VXProgramOptions& options) {
  VXProgramMode mode = options.mode;
  if (mode == VXProgramMode::Automatic) mode = displayPresent() ? VXProgramMode::Window : VXProgramMode::Headless;
  return mode == VXProgramMode::Window ? runWindow(options) : runHeadless(options);
}

}  // namespace app

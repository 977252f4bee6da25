#include "app/VXProgram.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analytics/TallyAnalyticsService.h"
#include "app/VXAppDelegate.h"
#include "app/VXInstance.h"
#include "camera/VXCameraScreens.h"
#include "picker/VXCardCarousel.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/PrintableText.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ShutdownOrder.h"
#include "platform/core/SignalWatcher.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/ImageFrameSource.h"
#include "platform/media/TestPatternFrameSource.h"
#include "platform/media/face/DlibFaceDetector.h"
#include "platform/net/UrlHandOff.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "platform/store/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/WindowHost.h"
#include "pose/packs/VXPackListService.h"
#include "share/VXShareObject.h"
#include "share/VXShareProgressView.h"
#include "share/VXSharingService.h"
#include "store/VXImageCacheService.h"
#include "store/VXReleaseNotesDownloadOperation.h"
#include "store/VXStoreCatalogService.h"
#include "store/VXStoreScreens.h"

namespace app {

namespace {

// With the setting "CameraImage" both simulated cameras show that picture,
// made once at the largest frame a camera takes. A picture that cannot be
// shown leaves the test pattern, which carries the reason for the camera
// screen to show once.
void installSimulatedCameras() {
  const std::string path = plat::Settings::shared().value("CameraImage");
  if (path.empty()) return;
  const plat::CaptureDeviceFormat largest =
      plat::CaptureDevice::makeCamera("probe", plat::CaptureDevicePosition::Back, nullptr)->largestFormat();
  std::shared_ptr<plat::FrameSource> source;
  auto picture = plat::ImageFrameSource::loadSensorPicture(path, largest.width, largest.height);
  if (picture) {
    source = *picture;
  } else {
    const std::string reason = picture.error().localizedDescription();
    plat::Log::write("camera image " + path + ": " + reason);
    source = std::make_shared<plat::TestPatternFrameSource>(reason);
  }
  plat::CaptureDevice::setDevices(
      {plat::CaptureDevice::makeCamera("back-camera", plat::CaptureDevicePosition::Back, source),
       plat::CaptureDevice::makeCamera("front-camera", plat::CaptureDevicePosition::Front, source),
       std::make_shared<plat::CaptureDevice>("microphone", plat::MediaType::Audio, plat::CaptureDevicePosition::Unspecified)});
}

std::shared_ptr<plat::FaceDetector> makeFaceDetector() {
  const std::string model = plat::Settings::shared().value("FaceDetectorModel");
  if (model.empty()) return nullptr;
  auto detector = plat::DlibFaceDetector::create(model);
  if (!detector) {
    std::fprintf(stderr, "vexlo: no face following (%s)\n", detector.error().localizedDescription().c_str());
    return nullptr;
  }
  return std::shared_ptr<plat::FaceDetector>(std::move(detector.value()));
}

}  // namespace

VXAppServices wiredServices() {
  VXAppServices s;
  installSimulatedCameras();
  s.packList = std::make_shared<pose::VXPackListService>();
  s.progress = share::VXShareProgressView::sharedInstance();
  s.sharing = std::make_shared<share::VXSharingService>(share::VXShareObject::sharedInstance());
  camera::VXCameraServices cameraServices;
  cameraServices.progress = s.progress;
  cameraServices.sharing = s.sharing;
  s.cameraScreens = std::make_shared<camera::VXCameraScreens>(cameraServices, makeFaceDetector);
  s.imageCache = std::make_shared<store::VXImageCacheService>();
  s.storeCatalog = std::make_shared<store::VXStoreCatalogService>();
  s.storeScreens = std::make_shared<store::VXStoreScreens>(
      [](const plat::Rect& frame) -> std::shared_ptr<store::VXStoreCardCarousel> { return VXCardCarousel::create(frame); });
  s.releaseNotes = store::releaseNotesLookupFactory();
  s.analytics = std::make_shared<analytics::TallyAnalyticsService>();
  return s.completed();
}

// The software GPU starts a render thread per core unless told otherwise;
// the preview's passes are small, and past a few threads more of them add
// hand-over cost rather than speed.
int chooseRenderThreads() {
  if (const char* set = std::getenv("LP_NUM_THREADS"); set && *set) return std::max(1, std::atoi(set));
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned threads = std::clamp(cores / 2, 1u, 4u);
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  return static_cast<int>(threads);
}

bool displayPresent() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

std::vector<std::string> ownURLSchemes() {
  auto& application = plat::Application::shared();
  const std::string dropboxKey = plat::Settings::shared().value("DropboxAppKey");
  if (!dropboxKey.empty() && !application.isOwnURL("db-" + dropboxKey + ":")) application.addOwnURLScheme("db-" + dropboxKey);
  return application.ownURLSchemes();
}

bool refuseURL(const std::string& url) {
  const auto schemes = ownURLSchemes();
  const std::string why = plat::UrlHandOff::refusal(url, schemes);
  if (why.empty()) return false;
  std::string list;
  for (const auto& s : schemes) list += (list.empty() ? "" : ", ") + s;
  std::fprintf(stderr, "vexlo: not opening %s: %s (Vexlo takes URLs of %s)\n", plat::printableExcerpt(url).c_str(),
               why.c_str(), list.c_str());
  return true;
}

namespace {

std::shared_ptr<VXAppDelegate> launch(const VXProgramOptions& options) {
  auto delegate = std::make_shared<VXAppDelegate>(wiredServices());
  auto& application = plat::Application::shared();
  application.setDelegate(delegate);
  (void)ownURLSchemes();
  plat::Dictionary launchOptions;
  if (!options.launchURL.empty()) launchOptions[plat::kApplicationLaunchOptionsURLKey] = plat::Value(options.launchURL);
  application.launch(launchOptions);
  return delegate;
}

// Every way the program ends comes here, on the main thread, before `main`
// returns: the shutdown order runs (the delegate's steps, in `steps`, and
// whatever else registered), then the delegate lets its window, screens and
// services go while every static they use still exists. Nothing that a
// thread, timer or animation reaches is left for the exit handlers.
void endProgram(std::shared_ptr<VXAppDelegate>& delegate, std::vector<plat::ShutdownOrder::Registration>& steps) {
  plat::ShutdownOrder::shared().run();
  steps.clear();
  auto& application = plat::Application::shared();
  application.setKeyWindow(nullptr);
  application.setDelegate(nullptr);
  delegate.reset();
}

// `vexlo URL` run by the desktop (a browser coming back from a sign-in)
// reaches this program: the URL is opened on the main loop, as the phone
// opens an app's URL. `show` answers a later `vexlo` alone.
void openHandedOverURLs(VXInstance& instance, std::function<void()> show) {
  instance.deliverTo([show = std::move(show)](const std::string& url) {
    if (url.empty()) show();
    else plat::Application::shared().handleOpenURL(url, "");
  });
}

std::string absoluteFolder(const std::string& folder) {
  std::error_code ec;
  const auto path = std::filesystem::absolute(folder, ec);
  return ec ? folder : path.lexically_normal().string();
}

int runHeadless(const VXProgramOptions& options, VXInstance& instance) {
  // Headless time is virtual: waits take no real time and every run of a
  // script gives the same pictures.
  auto clock = std::make_shared<plat::VirtualClock>(plat::SystemClock::shared()->wallNow());
  plat::RunLoop::setMain(std::make_shared<plat::RunLoop>(clock));
  auto delegate = launch(options);
  openHandedOverURLs(instance, [] { plat::Log::write("VXProgram: asked to show itself, but there is no window"); });
  auto steps = delegate->shutdownSteps();
  plat::ScriptRunner runner(options.outputFolder);
  plat::Result<void> ran =
      options.script.empty() ? runner.runText("wait 1.0\nscreenshot home\n") : runner.runFile(options.script);
  endProgram(delegate, steps);
  // A signal that cut the script short ends the program as the shell
  // expects of one (128 + the signal), its data written all the same.
  if (const int signal = plat::ShutdownOrder::shared().requestingSignal()) return 128 + signal;
  if (!ran.ok()) {
    std::fprintf(stderr, "vexlo: %s\n", ran.error().localizedDescription().c_str());
    return 1;
  }
  for (const auto& shot : runner.screenshots()) std::printf("%s\n", shot.c_str());
  return 0;
}

int runWindow(const VXProgramOptions& options, VXInstance& instance) {
  plat::WindowHost host;
  // The window is opened before the launch so the first frame shows the home screen.
  if (auto opened = host.open("Vexlo"); !opened.ok()) {
    std::fprintf(stderr, "vexlo: no window (%s): running headless, screenshots in %s\n",
                 opened.error().localizedDescription().c_str(), absoluteFolder(options.outputFolder).c_str());
    return runHeadless(options, instance);
  }
  // SIGTERM, SIGINT and SIGHUP take the window off the screen at once, even
  // during the launch (which then finishes unseen), and close it as its
  // close button does. A signal that came before the window opened does
  // so now.
  plat::ShutdownOrder::shared().setWakeHandler(host.offThreadHide());
  // Outgoing URLs, mail and hand-overs go to the desktop's programs.
  plat::Application::shared().setDesktopUse(plat::DesktopUse::Desktop);
  auto delegate = launch(options);
  openHandedOverURLs(instance, [&host] { host.bringToFront(); });
  auto steps = delegate->shutdownSteps();
  host.run();
  // The window is gone from the screen already; the rest runs unseen.
  host.close();
  plat::ShutdownOrder::shared().setWakeHandler(nullptr);
  endProgram(delegate, steps);
  return 0;
}

}  // namespace

int runProgram(const VXProgramOptions& options, VXInstance& instance) {
  // The signals are blocked since `main`'s first line; one that came since
  // is taken now.
  plat::SignalWatcher::start();
  plat::WindowHost::leaveSignalsToTheProgram();
  auto watching = plat::ShutdownOrder::shared().add(plat::ShutdownStage::EndThreads, "signal watcher ended",
                                                    [] { plat::SignalWatcher::stop(); });
  instance.logListenProblem();
  VXProgramMode mode = options.mode;
  if (mode == VXProgramMode::Automatic) {
    mode = displayPresent() ? VXProgramMode::Window : VXProgramMode::Headless;
    // Asked for nothing in particular, the user expects a window: say in
    // one line why there is none and where the pictures went instead.
    if (mode == VXProgramMode::Headless)
      std::fprintf(stderr, "vexlo: no display found: running headless, screenshots in %s\n",
                   absoluteFolder(options.outputFolder).c_str());
  }
  return mode == VXProgramMode::Window ? runWindow(options, instance) : runHeadless(options, instance);
}

}  // namespace app

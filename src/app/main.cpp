// The program's entry: makes the application delegate with the subsystems
// that are wired in, launches the application and runs it in a window when a
// display is present, else headless (optionally driven by a script that
// writes screenshots).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "app/VXAppDelegate.h"
#include "app/VXInstance.h"
#include "app/VXProgram.h"
#include "platform/core/ChildProcess.h"
#include "platform/core/LogFile.h"
#include "platform/core/PrintableText.h"
#include "platform/core/SignalWatcher.h"
#include "platform/core/Value.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "platform/store/Settings.h"

namespace {

void printUsage() {
  std::printf(
      "usage: vexlo [--headless] [--script FILE] [--output DIR] [--verbose] [--version] [--help] [--] [URL]\n"
      "\n"
      "Vexlo, the pose-guide camera. With a display it opens a window (the\n"
      "mouse is the finger, a right-button drag tilts the phone; the window\n"
      "can be resized). Without one, or with --headless, it runs headless:\n"
      "the script's taps, drags, waits and screenshots (see scripts/demo.script)\n"
      "drive it, screenshots going to the output folder (default ./vexlo-output).\n"
      "Headless without a script it launches, waits a second and takes\n"
      "\"home.png\".\n"
      "\n"
      "One vexlo runs per data root. vexlo URL hands a URL of Vexlo's own\n"
      "schemes (the sign-in callbacks a browser opens, such as\n"
      "vivoruvi://auth?...) to the vexlo running on the same data root and\n"
      "exits; with none running it starts with that URL. vexlo alone, with one\n"
      "running, brings its window to the front and exits. The installed\n"
      "desktop entry registers those schemes, so the browser runs it. URLs of\n"
      "other schemes are refused.\n"
      "\n"
      "In a window, addresses the app opens (a sign-in page, a store page) go\n"
      "to the desktop's opener (xdg-open), mail to its mail program (xdg-email)\n"
      "and handed-over photos to xdg-open; headless they are recorded, the mail\n"
      "written to Outbox/ and the photos copied into HandOver/ under the data\n"
      "root. The setting URLHandlerProgram names a program that gets every\n"
      "opened URL as its one argument instead.\n"
      "\n"
      "Diagnostics go to vexlo.log under the data root (the run before's in\n"
      "vexlo.log.1); --verbose shows them on the terminal instead.\n"
      "\n"
      "Environment:\n"
      "  VEXLO_HOME             data root (defaults, secrets, caches, analytics, log)\n"
      "  VEXLO_RESOURCES        the application bundle folder\n"
      "  VEXLO_SETTING_<key>    overrides a setting of Settings.strings, e.g.\n"
      "    VEXLO_SETTING_CameraImage=PHOTO        the simulated camera shows PHOTO\n"
      "    VEXLO_SETTING_StoreContentServer=URL   where the store's catalogue and packs come from\n"
      "    VEXLO_SETTING_URLHandlerProgram=PROG   opened URLs go to PROG (one argument, no shell)\n"
      "  VEXLO_AUDIO=off        no sound device is opened\n"
      "  VEXLO_ALBUM            the photo album folder\n"
      "  LP_NUM_THREADS         render threads of the software GPU; when unset\n"
      "                         vexlo sets it to half the cores, 1 to 4\n");
  std::printf(
      "\n"
      "Pictures (the camera picture, album photos, downloaded pictures) are PNG\n"
      "or JPEG files of at most %d MB and %d x %d pixels; a JPEG shows upright\n"
      "by its Exif orientation, and only when it decodes whole.\n",
      int(plat::Image::kMaxFileBytes >> 20), plat::Image::kMaxDimension, plat::Image::kMaxDimension);
}


void printVersion() {
  auto& bundle = plat::Bundle::main();
  auto& paths = plat::Paths::shared();
  std::printf("%s %s (%s)\n", bundle.objectForInfoDictionaryKey("CFBundleDisplayName").asString().c_str(),
              bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString().c_str(),
              bundle.objectForInfoDictionaryKey("CFBundleVersion").asString().c_str());
  std::printf("resources: %s\n", bundle.resourcePath().c_str());
  std::printf("data root: %s\n", paths.root().c_str());
  std::printf("defaults:  %s\n", paths.defaultsFile().c_str());
  std::printf("secrets:   %s\n", paths.secretsFile().c_str());
  std::printf("log:       %s\n", paths.logFile().shown().c_str());
  std::printf("settings:  %s (defaults in %s/Settings.strings)\n", paths.settingsFile().c_str(),
              bundle.resourcePath().c_str());
}

// Diagnostics and the libraries' warnings go to the data root's log file, so
// the terminal shows only what the user must act on. If the file cannot be
// made they stay on the terminal.
void keepLogOffTerminal() {
  auto& paths = plat::Paths::shared();
  (void)plat::makeDirectories(paths.root(), 0700);
  if (auto redirected = plat::LogFile::redirectLog(paths.logFile()); !redirected.ok())
    std::fprintf(stderr, "vexlo: %s; diagnostics stay on the terminal\n",
                 redirected.error().localizedDescription().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else, and before any thread starts (every thread
  // inherits the mask): a SIGTERM, SIGINT or SIGHUP from now on waits for
  // the signal watcher, or for a hand-off's wait, instead of ending the
  // process by its default action half-way through its start.
  plat::SignalWatcher::blockEndingSignals();
  // A peer that hangs up (a server in mid-upload, the reader of a pipe)
  // makes a write fail with EPIPE instead of ending the program. Children
  // start with every signal at its default all the same (ChildProcess).
  std::signal(SIGPIPE, SIG_IGN);
  // The programs it starts get the environment it was started with, not
  // what it sets for itself (chooseRenderThreads' LP_NUM_THREADS).
  plat::ChildProcess::keepStartingEnvironment();
  app::VXProgramOptions options;
  std::vector<std::string> urls;
  bool verbose = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vexlo: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    // After "--" every argument is a URL, even one that begins with "-".
    if (optionsEnded || argv[i][0] != '-') {
      urls.push_back(argv[i]);
    } else if (!std::strcmp(argv[i], "--")) {
      optionsEnded = true;
    } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      printUsage();
      return 0;
    } else if (!std::strcmp(argv[i], "--version")) {
      printVersion();
      return 0;
    } else if (!std::strcmp(argv[i], "--verbose")) {
      verbose = true;
    } else if (!std::strcmp(argv[i], "--headless")) {
      options.mode = app::VXProgramMode::Headless;
    } else if (!std::strcmp(argv[i], "--script")) {
      options.script = value("--script");
      options.mode = app::VXProgramMode::Headless;
    } else if (!std::strcmp(argv[i], "--output")) {
      options.outputFolder = value("--output");
    } else {
      std::fprintf(stderr, "vexlo: unknown option %s (vexlo --help lists them)\n",
                   plat::printableExcerpt(argv[i]).c_str());
      return 2;
    }
  }
  if (urls.size() > 1) {
    std::fprintf(stderr, "vexlo: one URL at a time, please (%zu were given)\n", urls.size());
    return 2;
  }
  if (!urls.empty()) {
    options.launchURL = urls.front();
    if (app::refuseURL(options.launchURL)) return 2;
  }
  // The program of this data root, or a start that hands its URL over to it
  // (and never opens the log, which is that program's).
  auto claimed = app::VXInstance::claim(options);
  if (const int* status = std::get_if<int>(&claimed)) return *status;
  auto instance = std::move(std::get<std::unique_ptr<app::VXInstance>>(claimed));
  if (!verbose) keepLogOffTerminal();
  app::chooseRenderThreads();
  return app::runProgram(options, *instance);
}

#pragma once
// How the program runs: in a window when a display is present, else headless
// on a virtual clock, driven by a script (taps, waits, screenshots) or, with
// none, launched and photographed once. Wires in the subsystems that exist.

#include <string>
#include <vector>

#include "app/VXAppServices.h"

namespace app {

enum class VXProgramMode { Automatic, Window, Headless };

struct VXProgramOptions {
  VXProgramMode mode = VXProgramMode::Automatic;
  std::string script;                       // headless script file, or empty
  std::string outputFolder = "vexlo-output";  // headless screenshots
  std::string launchURL;                      // a callback URL the program starts for, or empty
};

// The subsystems this build has, each behind its interface; the rest are
// the unwired stand-ins.
VXAppServices wiredServices();

// Whether a display is there to open a window on.
bool displayPresent();

// Sets the software GPU's render threads (LP_NUM_THREADS) from the cores
// unless the user did; returns the count in force. Before any GL work.
int chooseRenderThreads();

// The program's own URL schemes: the bundle's, and "db-<DropboxAppKey>"
// when a Dropbox key is set. Registers the latter with the application.
std::vector<std::string> ownURLSchemes();

// `vexlo URL` with a URL that is not one of the program's own: says why on
// stderr (the URL shown safely, however long or strange) and returns true.
// False for a URL the program takes.
bool refuseURL(const std::string& url);

class VXInstance;

// Runs the application as the program of its data root (`instance`);
// returns the process's exit status.
int runProgram(const VXProgramOptions& options, VXInstance& instance);

}  // namespace app

#pragma once
// How the program runs: in a window when a display is present, else headless
// on a virtual clock, driven by a script (taps, waits, screenshots) or, with
// none, launched and photographed once. Wires in the subsystems that exist.

#include <string>

#include "app/VXAppServices.h"

namespace app {

enum class VXProgramMode { Automatic, Window, Headless };

struct VXProgramOptions {
  VXProgramMode mode = VXProgramMode::Automatic;
  std::string script;                       // headless script file, or empty
  std::string outputFolder = "vexlo-output";  // headless screenshots
};

// The subsystems this build has, each behind its interface; the rest are
// the unwired stand-ins.
VXAppServices wiredServices();

// Whether a display is there to open a window on.
bool displayPresent();

// Sets the software GPU's render threads (LP_NUM_THREADS) from the cores
// unless the user did; returns the count in force. Before any GL work.
int chooseRenderThreads();

// Runs the application; returns the process's exit status.
int runProgram(const VXProgramOptions& options);

}  // namespace app

#pragma once
// One program per data root, as desktop programs are: the first start on a
// data root claims it (a lock beside the hand-off socket) and listens; a
// later `vexlo URL` hands its URL to that program and exits, and a later
// `vexlo` alone asks it to show itself. So a sign-in callback always
// reaches the window that asked for it, and no second window writes the
// same defaults.
//
// The listener takes what arrives on its own thread and keeps it until the
// program delivers it on the main loop (after the launch); it answers "taken"
// only then, and a program that is ending takes nothing more.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "app/VXProgram.h"
#include "platform/core/ShutdownOrder.h"
#include "platform/net/UrlHandOff.h"

namespace app {

class VXInstance {
 public:
  // A URL handed over, or "" for a request to show itself. Main thread.
  using Handler = std::function<void(const std::string& url)>;

  // Seconds a later start waits for a program that holds the data root but
  // does not answer yet (it is starting, or ending).
  static constexpr double kHolderWaitSeconds = 30.0;

  // Claims the data root of `plat::Paths::shared()` for this process: the
  // instance when this process is the data root's program; else the exit
  // status it ends with (0 handed over; 1 refused or not reached, or a data
  // root that is not the user's own, said on stderr in one line; 128 + an
  // ending signal that came while it waited). Before the log is opened and
  // before any thread starts.
  static std::variant<std::unique_ptr<VXInstance>, int> claim(const VXProgramOptions& options);

  ~VXInstance();
  VXInstance(const VXInstance&) = delete;
  VXInstance& operator=(const VXInstance&) = delete;

  // Logs why this program does not listen, when it does not. After the
  // log is opened.
  void logListenProblem() const;
  // From now on what arrives goes to `handler` on the main loop, what came
  // before first. Main thread, once the application has launched and the
  // main loop is the one it runs on.
  void deliverTo(Handler handler);
  // The program is ending: later starts are told so instead of having their
  // URL taken, and what was taken is delivered now. The shutdown order
  // calls it once `deliverTo` was called. Main thread.
  void stopTaking();

 private:
  struct Inbox;
  VXInstance(std::shared_ptr<Inbox> inbox, plat::UrlHandOff::Claim claim);
  std::shared_ptr<Inbox> inbox_;
  plat::UrlHandOff::Claim claim_;
  plat::ShutdownOrder::Registration stopping_;
};

}  // namespace app

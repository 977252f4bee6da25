#pragma once
// The order the program ends in, decided in one place. Whether the window's
// close button was pressed, SIGTERM or SIGINT arrived or the script ended,
// the shell runs the stages below once, on the main thread, before `main`
// returns, so that nothing a thread, timer or animation still reaches is
// left for the exit handlers to destroy under it:
//
//   StopWork    cancel what is under way and take no more: share roads and
//               their uploads, analytics sending, listeners that take
//               requests from outside;
//   EndThreads  end the threads and queues the program started (join, drain);
//   Store       write what must be kept (defaults, reports).
//
// A subsystem that starts such work registers a step for it with `add` and
// keeps the handle while the work may exist; dropping the handle takes the
// step back. Steps of one stage run in the order they were added, and a step
// added while the order runs still runs if its stage has not passed.
//
// What must be over once the last stage has run (an upload, the share box
// on the window, the sound device) is registered apart from the step that
// ends it, with `check`: after the last stage the order asks each check and
// logs what still runs, so a step lost or one that no longer ends its work
// shows in the log of every run that had that work under way, not only in
// the runs where a thread happens to touch what the exit destroyed.
//
// `request` records that the program was asked to end (a signal, say) and
// wakes whoever waits for it; work that loops for a while (a script, a
// settle) asks `isRequested` between steps. Any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class ShutdownStage : std::uint8_t { StopWork = 0, EndThreads = 1, Store = 2 };

class ShutdownOrder {
 public:
  using Step = std::function<void()>;

  // Takes its step back when destroyed (a step that already ran stays run).
  class Registration {
   public:
    Registration() = default;
    ~Registration();
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    void reset();

   private:
    friend class ShutdownOrder;
    Registration(std::weak_ptr<void> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id) {}
    std::weak_ptr<void> owner_;
    std::uint64_t id_ = 0;
  };

  ShutdownOrder();
  ~ShutdownOrder();
  ShutdownOrder(const ShutdownOrder&) = delete;
  ShutdownOrder& operator=(const ShutdownOrder&) = delete;

  // The process's order. Never destroyed, so steps may be taken back from
  // anywhere, even from the exit handlers.
  static ShutdownOrder& shared();

  [[nodiscard]] Registration add(ShutdownStage stage, std::string name, Step step);
  // `stillRuns` answers whether `what` still runs; asked once, after the
  // last stage, on the thread that runs the order.
  [[nodiscard]] Registration check(std::string what, std::function<bool()> stillRuns);
  // Runs every stage once, in order, then asks the checks; logs
  // "ShutdownOrder: <what> still ran after the last step" for each that
  // answers yes and returns those. Later calls do nothing. Main thread.
  std::vector<std::string> run();
  bool hasRun() const;

  // Asks the program to end; `signal` names the signal that asked (0: none).
  // Calls the wake handler. Any thread, but not from a signal handler.
  void request(int signal = 0);
  bool isRequested() const;
  // The signal that asked first, or 0.
  int requestingSignal() const;
  // Called by `request` so a loop that sleeps elsewhere (the window's event
  // wait, the main run loop) looks at `isRequested` again. Null removes it.
  // Set after a request was made, it is called at once.
  void setWakeHandler(std::function<void()> handler);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace plat

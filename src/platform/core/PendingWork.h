#pragma once
// The count of work other than the network's that runs on other threads and
// reports back to the main loop (a photo being captured and processed, say).
// Headless scripts wait for it, as for network work, before they go on. Each
// piece of work raises it once and lowers it once; `PendingWork::Scope`
// lowers it when the last copy of it goes. Thread-safe.

#include <atomic>
#include <memory>

namespace plat {

class PendingWork {
 public:
  static PendingWork& shared();

  void begin() { count_.fetch_add(1); }
  // Lowering below zero is a broken contract.
  void end();
  int count() const { return count_.load(); }

  // Raises the count now and lowers it when the returned token is dropped.
  static std::shared_ptr<void> scope();

 private:
  std::atomic<int> count_{0};
};

}  // namespace plat

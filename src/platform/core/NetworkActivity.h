#pragma once
// The one count of network work in progress: the status-bar activity
// indicator shows while it is above zero, and headless scripts wait for it
// to fall to zero. Each piece of work raises it once and lowers it once.
// Thread-safe.

#include <atomic>

namespace plat {

class NetworkActivity {
 public:
  static NetworkActivity& shared();

  void begin() { count_.fetch_add(1); }
  // Lowering below zero is a broken contract.
  void end();
  int count() const { return count_.load(); }
  bool isIndicatorVisible() const { return count() > 0; }

 private:
  std::atomic<int> count_{0};
};

}  // namespace plat

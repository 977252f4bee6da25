#pragma once
// Process-wide id counters of the analytics records: key 1 numbers errors,
// key 2 events. The agent resets them at the start of every session, so ids
// run from 1 within a session. Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>

namespace analytics {

class TallyAutoIncrement {
 public:
  static constexpr int kErrorKey = 1;
  static constexpr int kEventKey = 2;

  static TallyAutoIncrement& instance();

  // The key's last count plus 1, or 1 for a key without a count.
  int nextCountFor(int key);
  void resetAll();

 private:
  std::mutex mutex_;
  std::map<int, int> counters_;
};

}  // namespace analytics

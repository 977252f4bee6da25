/*
 * Keeps one counter per integer key behind a mutex in a single shared instance; nextCountFor bumps
 * and records a key's count, and resetAll forgets every key so counting restarts at 1.
 */
#include "analytics/TallyAutoIncrement.h"

#include "analytics/TallyUtil.h"

namespace analytics {

TallyAutoIncrement& TallyAutoIncrement::instance() {
  static TallyAutoIncrement shared;
  return shared;
}

// Example: key 2 last at 3 returns 4 and stores 4; a key never seen, or last seen before resetAll,
// returns 1 and stores 1.
int TallyAutoIncrement::nextCountFor(int key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counters_.find(key);
  int count = 1;
  if (it != counters_.end()) {
    count = it->second + 1;
    TallyUtil::log(3, "TallyAutoIncrement: nextCountFor incrementing a new count for key[%@] value[%@]", key, count);
  } else {
    TallyUtil::log(3, "TallyAutoIncrement: nextCountFor creating a new count for key[%@] value[%@]", key, count);
  }
  counters_[key] = count;
  TallyUtil::log(3, "TallyAutoIncrement: nextCountFor key[%@] value[%@]", key, count);
  return count;
}

void TallyAutoIncrement::resetAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  TallyUtil::log(3, "TallyAutoIncrement: size[%lu]", static_cast<unsigned long>(counters_.size()));
  counters_.clear();
}

}  // namespace analytics

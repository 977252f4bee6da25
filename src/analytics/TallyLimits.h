#pragma once
// The fixed limits of the analytics client. All but the number of saved
// sessions are constants; that one the facade may change, from any thread.

#include <atomic>
#include <cstdint>

namespace analytics {

class TallyLimits {
 public:
  // An event with more parameters is refused; a merge of end parameters
  // that would exceed it keeps the old set.
  static constexpr int32_t kMaxEventParameters = 10;
  // An event whose name would be the 101st distinct name of its session is
  // neither counted nor kept.
  static constexpr int32_t kMaxEventNamesPerSession = 100;
  // Further events are counted but not kept.
  static constexpr int32_t kMaxEventsPerSession = 1000;
  // Further errors only raise the session's total error count.
  static constexpr int32_t kMaxErrorsPerSession = 10;
  static constexpr int32_t kDefaultMaxSessionsSaved = 50;
  static constexpr int32_t kDefaultLogLevel = 1;

  // Saved sessions kept before the oldest are removed.
  static int32_t maxSessionsSaved() { return maxSessionsSaved_.load(); }
  static void setMaxSessionsSaved(int32_t n) { maxSessionsSaved_.store(n); }

 private:
  static inline std::atomic<int32_t> maxSessionsSaved_{kDefaultMaxSessionsSaved};
};

}  // namespace analytics

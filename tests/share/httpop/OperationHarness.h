#pragma once
// What the operation tests share: a delegate that records the steps it
// hears, and running an operation on a queue to its end while the main
// loop turns.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "share/httpop/HTHTTPOperation.h"

namespace httpoptest {

class StepRecorder : public httpop::HTHTTPOperationDelegate {
 public:
  std::vector<std::string> steps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return steps_;
  }
  bool heard(const std::string& step) const {
    auto all = steps();
    return std::find(all.begin(), all.end(), step) != all.end();
  }
  void httpOperationWillStart(httpop::HTHTTPOperation&) override { add("willStart"); }
  void httpOperationDidStart(httpop::HTHTTPOperation&) override { add("didStart"); }
  void httpOperationDidReceiveResponse(httpop::HTHTTPOperation&) override { add("response"); }
  void httpOperationDidReceiveData(httpop::HTHTTPOperation&) override { add("data"); }
  void httpOperationDidSendData(httpop::HTHTTPOperation&) override { add("sent"); }
  void httpOperationDidFinishLoading(httpop::HTHTTPOperation&) override { add("finished"); }
  void httpOperationDidFail(httpop::HTHTTPOperation&) override { add("failed"); }
  void httpOperationWillNeedNewBodyStream(httpop::HTHTTPOperation&) override { add("newBody"); }

 private:
  void add(const std::string& step) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (steps_.empty() || steps_.back() != step) steps_.push_back(step);  // data and sent repeat
  }
  mutable std::mutex mutex_;
  std::vector<std::string> steps_;
};

// Adds the operation to `queue` and turns the main loop until it has
// finished and its last step (delivered after the finish) has been heard.
inline bool runToEnd(plat::RunLoop& loop, plat::OperationQueue& queue,
                     const std::shared_ptr<httpop::HTHTTPOperation>& op, const StepRecorder* recorder = nullptr) {
  queue.addOperation(op);
  return loop.runUntil(
      [&] {
        if (!op->isFinished()) return false;
        if (!recorder || op->isCancelled()) return true;
        return recorder->heard("finished") || recorder->heard("failed");
      },
      20);
}

}  // namespace httpoptest

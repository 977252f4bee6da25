#pragma once
// A loopback analytics collector over TLS for the upload tests, and the
// agent queue with the upload queue on it. The collector answers every
// report with `answer` (200 unless changed); reports are the request
// bodies it recorded at its report path.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analytics/TallyDataSender.h"
#include "analytics/TallyDataSenderIndex.h"
#include "analytics/TallyGlobalVariableStorage.h"
#include "analytics/TallyHttpAsyncTask.h"
#include "analytics/TallyNetworkUtil.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SerialQueue.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/TlsTestIdentity.h"

namespace analytics::tallytest {

class TallyCollector {
 public:
  TallyCollector()
      : server_([this](const vxtest::LoopbackRequest& r) { return respond(r); }, &identity_) {
    plat::HttpStreamOptions options;
    options.trustedCertificatesFile = identity_.certificateFile();
    previousOptions_ = TallyHttpAsyncTask::setStreamOptions(options);
  }
  ~TallyCollector() {
    server_.stop();
    TallyHttpAsyncTask::setStreamOptions(previousOptions_);
  }

  // "https://localhost:<port><path>": the name the certificate holds.
  std::string url(const std::string& path = "/report") const { return server_.url(path, "localhost"); }
  // Its certificate also holds 127.0.0.2, so a second server there (another
  // origin) is trusted too.
  static constexpr const char* kOtherAddress = "127.0.0.2";
  const vxtest::TlsTestIdentity& identity() const { return identity_; }
  vxtest::LoopbackHttpServer& server() { return server_; }
  void setAnswer(std::function<vxtest::LoopbackResponse(const vxtest::LoopbackRequest&)> answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(answer);
  }
  // Bodies received at `path`, in arrival order.
  std::vector<std::string> reports(const std::string& path = "/report") const {
    std::vector<std::string> bodies;
    for (const auto& r : server_.requests())
      if (r.path() == path) bodies.push_back(r.body);
    return bodies;
  }

 private:
  vxtest::LoopbackResponse respond(const vxtest::LoopbackRequest& r) {
    std::function<vxtest::LoopbackResponse(const vxtest::LoopbackRequest&)> answer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      answer = answer_;
    }
    return answer ? answer(r) : vxtest::LoopbackResponse::text("ok");
  }
  vxtest::TlsTestIdentity identity_{"localhost", kOtherAddress};
  mutable std::mutex mutex_;
  std::function<vxtest::LoopbackResponse(const vxtest::LoopbackRequest&)> answer_;
  vxtest::LoopbackHttpServer server_;
  plat::HttpStreamOptions previousOptions_;
};

// Report block number `n`, `size` bytes: its number first, then a letter of
// its own, so a torn or mixed-up block shows.
inline std::string numberedBlock(int n, size_t size) {
  std::string body = "block " + std::to_string(n) + ";";
  body.resize(size, char('A' + n % 26));
  return body;
}

// The agent queue with the upload queue set up on it, as the agent makes it.
class TallyAgentQueue {
 public:
  TallyAgentQueue() : queue_("com.vexlo.tally.test") {}
  ~TallyAgentQueue() { stop(); }

  plat::SerialQueue& queue() { return queue_; }
  void start() {
    queue_.sync([this] { TallyDataSender::setupInstanceWithQueue(queue_); });
  }
  void stop() {
    queue_.drain();
    TallyDataSender::cleanup();
  }
  void send(const std::string& report) {
    queue_.sync([report] { TallyDataSender::instance()->sendSessionsData(Bytes(report.begin(), report.end())); });
  }
  // Runs `fn` on the agent queue with the sender and returns its answer.
  template <typename Fn>
  auto onQueue(Fn fn) {
    decltype(fn(*TallyDataSender::instance())) result{};
    queue_.sync([&] { result = fn(*TallyDataSender::instance()); });
    return result;
  }
  size_t storedBlocks() {
    return onQueue([](TallyDataSender& s) {
      auto key = TallyDataSender::dataKey();
      return key ? s.dataIndex().notSentBlocksForDataKey(*key).size() : size_t(0);
    });
  }
  size_t running() {
    return onQueue([](TallyDataSender& s) { return s.runningTaskCount(); });
  }
  // Pumps the main loop until `pred` holds on a settled queue (real time limit).
  bool settle(plat::RunLoop& loop, const std::function<bool()>& pred, double seconds = 20) {
    return loop.runUntil(
        [&] {
          queue_.drain();
          return pred();
        },
        seconds);
  }

 private:
  plat::SerialQueue queue_;
};

}  // namespace analytics::tallytest

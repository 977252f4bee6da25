#pragma once
// One HTTP request of the analytics client over `plat::UrlConnection`,
// reported to a `TallyHttpAsyncTaskDelegate` (held weakly) on the run loop
// it is started in. The task keeps itself alive while its connection runs.
//
// Every task goes through the engine with TLS verification on; the engine
// options (trust anchors, proxy) are process-wide and replaceable by tests.
// Redirects that would change the method or leave https are refused, and
// authentication challenges are declined: an analytics upload carries no
// credential.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "platform/net/HttpClientStream.h"
#include "platform/net/UrlRequest.h"

namespace plat {
class RunLoop;
class UrlConnection;
}  // namespace plat

namespace analytics {

class TallyConnectionDelegate;
class TallyHttpAsyncTaskDelegate;

class TallyHttpAsyncTask : public std::enable_shared_from_this<TallyHttpAsyncTask> {
 public:
  using HeaderFields = std::map<std::string, std::string>;
  static constexpr int32_t kDefaultTimeoutSeconds = 20;
  // The answers the collector gives are short; a longer body is not read.
  static constexpr size_t kMaxResponseBodyBytes = 64 * 1024;

  static std::shared_ptr<TallyHttpAsyncTask> get(const std::string& url,
                                                 std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate);
  static std::shared_ptr<TallyHttpAsyncTask> get(const std::string& url, const HeaderFields& headerFields,
                                                 std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate);
  static std::shared_ptr<TallyHttpAsyncTask> post(const std::string& url, std::string body,
                                                  std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate);
  static std::shared_ptr<TallyHttpAsyncTask> post(const std::string& url, std::string body,
                                                  const HeaderFields& headerFields,
                                                  std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate);
  // The full form; with `startImmediately` the task starts in the main loop.
  // Null when the address is not an absolute URL.
  static std::shared_ptr<TallyHttpAsyncTask> sendMethod(const std::string& method, const std::string& url,
                                                        std::string body, const HeaderFields& headerFields,
                                                        std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate,
                                                        bool startImmediately = true,
                                                        int32_t timeoutSeconds = kDefaultTimeoutSeconds);

  // The engine options of every task started afterwards. Returns the previous.
  static plat::HttpStreamOptions setStreamOptions(plat::HttpStreamOptions options);

  TallyHttpAsyncTask(plat::UrlRequest request, std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate);
  ~TallyHttpAsyncTask();

  // Starts the connection with its events on `loop`. Once only.
  void startInRunLoop(plat::RunLoop& loop);
  // Any thread. No delegate message follows.
  void cancelTask();

  const plat::UrlRequest& request() const { return request_; }
  std::string tag() const;
  void setTag(std::string tag);
  plat::Dictionary& taskParams() { return taskParams_; }

  // "k=v" pairs joined with "&", unescaped, in the map's order.
  static std::string queryDictionaryToString(const std::map<std::string, std::string>& query);
  static std::map<std::string, std::string> stringToQueryDictionary(const std::string& query);
  // "<protocol or http>://<host>[:<port> unless 0 or 80][/<path>][?<query>]".
  static std::string urlWithProtocol(const std::string& protocol, const std::string& host, int port,
                                     const std::string& path, const std::string& query);

 private:
  friend class TallyConnectionDelegate;
  void finished();

  plat::UrlRequest request_;
  std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate_;
  plat::Dictionary taskParams_;
  mutable std::mutex mutex_;
  std::string tag_;
  bool cancelled_ = false;
  std::shared_ptr<plat::UrlConnection> connection_;
  std::shared_ptr<TallyHttpAsyncTask> self_;  // set while the connection runs
};

}  // namespace analytics

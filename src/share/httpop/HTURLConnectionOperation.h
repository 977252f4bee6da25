#pragma once
// An operation that runs one URL connection on the library's network thread
// ("HTHTTP") and keeps its request, response, error and transfer counters.
// The response body goes to memory (up to `plat::UrlConnection`'s default
// limit), or to a file when one is set.
//
// Connection events arrive on the network thread; the counters and the
// response may be watched from there (`addCounterObserver`), which is how an
// operation queue keeps its totals.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/net/HttpClientStream.h"
#include "platform/net/UrlConnectionDelegate.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"
#include "share/httpop/HTOperation.h"

namespace plat {
class RunLoop;
class UrlConnection;
}  // namespace plat

namespace httpop {

inline constexpr const char* kHTHTTPErrorDomain = "HTHTTPErrorDomain";
enum HTHTTPErrorCode : long {
  // The response body could not be stored (the output file could not be
  // opened or written, or the body passed the limit of a body kept in
  // memory); the underlying error says which.
  HTHTTPErrorResponseNotStored = 1,
};

class HTURLConnectionOperation : public HTOperation {
 public:
  enum class Counter : unsigned char { BytesDownloaded, BytesUploaded, Response };
  using CounterObserver = std::function<void(Counter)>;

  HTURLConnectionOperation();
  explicit HTURLConnectionOperation(const plat::Url& url);
  ~HTURLConnectionOperation() override;

  plat::UrlRequest request() const;
  void setRequest(plat::UrlRequest request);
  // Changes the request in place (before the operation starts).
  void editRequest(const std::function<void(plat::UrlRequest&)>& edit);
  std::optional<plat::UrlResponse> response() const;
  std::optional<plat::Error> error() const;
  int64_t bytesDownloaded() const { return bytesDownloaded_.load(); }
  int64_t bytesUploaded() const { return bytesUploaded_.load(); }
  std::shared_ptr<plat::UrlConnection> connection() const;

  // The bytes received so far when the body goes to memory.
  std::string receivedData() const;
  // Sends the body to a file (created or truncated when the response
  // arrives) in place of memory.
  void setOutputFile(const std::string& path);
  std::string outputFile() const;

  // Called on the network thread after each change. Returns a token.
  uint64_t addCounterObserver(CounterObserver observer);
  void removeCounterObserver(uint64_t token);

  // The loop of the network thread, started on first use.
  static plat::RunLoop& networkRunLoop();

 protected:
  void run() override;
  // The base's, then the connection is stopped (on the network thread).
  void willFinish() override;
  // Make and start the connection on the network thread, waiting for it.
  void startConnection();
  void stopConnection();

  // The transport options (TLS trust) for the connection.
  virtual plat::HttpStreamOptions streamOptions() const { return {}; }
  // Connection events, on the network thread, only while not cancelled.
  // The base stores what it must; subclasses call it first.
  virtual std::optional<plat::UrlRequest> connectionWillSendRequest(const plat::UrlRequest& request,
                                                                    const plat::UrlResponse* redirectResponse);
  virtual void connectionDidReceiveAuthenticationChallenge(plat::UrlConnection& connection,
                                                           const plat::UrlAuthenticationChallenge& challenge);
  virtual void connectionDidReceiveResponse(const plat::UrlResponse& response);
  virtual void connectionDidReceiveData(const std::string& data);
  virtual void connectionDidSendBodyData(int64_t bytesWritten, int64_t totalWritten, int64_t totalExpected);
  virtual void connectionDidFinishLoading();
  virtual void connectionDidFailWithError(const plat::Error& error);

 private:
  class Bridge;
  void notifyCounter(Counter counter);
  // The reply collector stopped the connection: the body could not be kept.
  void failNotStored();

  mutable std::mutex mutex_;
  plat::UrlRequest request_;
  std::optional<plat::UrlResponse> response_;
  std::optional<plat::Error> error_;
  std::shared_ptr<plat::UrlConnection> connection_;
  plat::UrlReplyCollector reply_;
  std::atomic<int64_t> bytesDownloaded_{0}, bytesUploaded_{0};
  std::mutex observerMutex_;
  std::map<uint64_t, CounterObserver> observers_;
  uint64_t nextObserver_ = 1;
};

}  // namespace httpop

#pragma once
// One HTTP request of the operation library: an operation that runs its
// connection on the network thread, streams its body from a request-body
// object, collects the response in memory or a file, and reports each step
// to a delegate, to the body and to optional blocks.
//
// Delegate and body hear a step synchronously on the thread of the step
// (the network thread for connection events); blocks run later, in order,
// on the operation's own block queue or, when `performsBlocksOnMainQueue`,
// on the main loop. A cancelled operation reports nothing more.
//
// Set the request and the properties before adding the operation to a
// queue; read the response after it has finished.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/net/HttpAuthentication.h"
#include "share/httpop/HTHTTPOperationDelegate.h"
#include "share/httpop/HTHTTPRequestBody.h"
#include "share/httpop/HTURLConnectionOperation.h"

namespace httpop {

namespace detail {
class SerialBlockQueue;
}

class HTHTTPOperation : public HTURLConnectionOperation {
 public:
  using Block = std::function<void(HTHTTPOperation&)>;
  // Given the request about to be sent and the redirect response (none for
  // the first request); answers the request to send, or none to refuse it.
  using RedirectBlock = std::function<std::optional<plat::UrlRequest>(HTHTTPOperation&, const plat::UrlRequest&,
                                                                      const plat::UrlResponse*)>;

  HTHTTPOperation();
  explicit HTHTTPOperation(const plat::Url& url);
  ~HTHTTPOperation() override;

  // Nothing when the text is not an absolute http or https URL.
  static std::shared_ptr<HTHTTPOperation> withURLString(const std::string& url);
  // With parameters, the URL followed by "?" and their encoding.
  static std::shared_ptr<HTHTTPOperation> withURLString(const std::string& url, const plat::Dictionary* queryParameters);

  // --- stored properties
  std::shared_ptr<HTHTTPOperationDelegate> delegate() const;
  void setDelegate(const std::shared_ptr<HTHTTPOperationDelegate>& delegate);
  std::shared_ptr<HTHTTPRequestBody> requestBody() const;
  void setRequestBody(std::shared_ptr<HTHTTPRequestBody> body);
  const std::string& uniqueString() const { return uniqueString_; }
  std::string responseDataFilePath() const { return outputFile(); }
  // Ignored once the operation is cancelled, executing or finished.
  void setResponseDataFilePath(const std::string& path);
  std::shared_ptr<void> userObject() const;
  void setUserObject(std::shared_ptr<void> object);

  std::optional<plat::UrlAuthenticationChallenge> authenticationChallenge() const;
  std::optional<plat::HttpCredentials> credential() const;
  void setCredential(std::optional<plat::HttpCredentials> credential);
  bool useCredentialStorage() const { return useCredentialStorage_.load(); }
  void setUseCredentialStorage(bool on) { useCredentialStorage_ = on; }
  std::string username() const;
  void setUsername(const std::string& name);
  std::string password() const;
  void setPassword(const std::string& password);

  // Server trust. Certificates are verified unless the caller switches it
  // off for every host or for the hosts listed here.
  bool trustAllHosts() const { return trustAllHosts_.load(); }
  void setTrustAllHosts(bool on) { trustAllHosts_ = on; }
  std::vector<std::string> trustedHosts() const;
  void setTrustedHosts(std::vector<std::string> hosts);
  // PEM trust anchors used in place of the system's, with verification on.
  std::string trustedCertificatesFile() const;
  void setTrustedCertificatesFile(const std::string& path);

  float downloadProgress() const { return downloadProgress_.load(); }
  float uploadProgress() const { return uploadProgress_.load(); }
  bool updatesNetworkActivityIndicator() const { return updatesNetworkActivityIndicator_.load(); }
  void setUpdatesNetworkActivityIndicator(bool on) { updatesNetworkActivityIndicator_ = on; }
  // On the main loop's clock; nothing before start and before the end.
  std::optional<double> startDate() const;
  std::optional<double> finishDate() const;
  // 0 before start; else (finish date, or now) minus start date.
  double elapsedSeconds() const;
  bool performsBlocksOnMainQueue() const { return performsBlocksOnMainQueue_.load(); }
  void setPerformsBlocksOnMainQueue(bool on) { performsBlocksOnMainQueue_ = on; }
  const std::string& blockQueueLabel() const;

  void setBlock(HTHTTPEvent event, Block block);
  Block blockForEvent(HTHTTPEvent event) const;
  void setWillStartBlock(Block b) { setBlock(HTHTTPEvent::WillStart, std::move(b)); }
  void setDidStartBlock(Block b) { setBlock(HTHTTPEvent::DidStart, std::move(b)); }
  void setDidReceiveResponseBlock(Block b) { setBlock(HTHTTPEvent::DidReceiveResponse, std::move(b)); }
  void setDidReceiveDataBlock(Block b) { setBlock(HTHTTPEvent::DidReceiveData, std::move(b)); }
  void setDidSendDataBlock(Block b) { setBlock(HTHTTPEvent::DidSendData, std::move(b)); }
  void setDidFinishLoadingBlock(Block b) { setBlock(HTHTTPEvent::DidFinishLoading, std::move(b)); }
  void setDidFailBlock(Block b) { setBlock(HTHTTPEvent::DidFail, std::move(b)); }
  void setWillSendRequestRedirectBlock(RedirectBlock block);

  // The event to the delegate, then the body (both at once, on this
  // thread), then its block (queued). Nothing once cancelled.
  void performDelegateMethod(HTHTTPEvent event);

  // --- request conveniences (before the operation starts)
  double requestTimeoutInterval() const { return request().timeoutInterval; }
  void setRequestTimeoutInterval(double seconds);
  plat::Url requestURL() const { return request().url; }
  void setRequestURL(const plat::Url& url);
  plat::HttpHeaders requestHeaders() const { return request().headers; }
  void setRequestHeaders(plat::HttpHeaders headers);
  std::string requestMethod() const { return request().method; }
  void setRequestMethod(const std::string& method);
  void addValue(const std::string& value, const std::string& header);
  void setValue(const std::string& value, const std::string& header);

  // --- response conveniences (after the response has arrived)
  // The body from memory, else from the response file; nothing when there
  // is neither or the file cannot be read (logged).
  std::optional<std::string> responseData() const;
  // The body decoded from its declared character set to UTF-8 (UTF-8 when
  // none or an unknown one is declared); nothing for an empty body.
  std::optional<std::string> responseString() const;
  // The body parsed as JSON; nothing without a body or when it does not
  // parse (logged).
  std::optional<plat::Value> responseJSON() const;
  plat::HttpHeaders responseHeaders() const;
  int32_t responseStatusCode() const;
  std::string responseStatusString() const;
  int64_t responseExpectedContentLength() const;
  std::string responseExpectedFileName() const;
  std::string responseMIMEType() const;
  std::string responseTextEncodingName() const;
  std::optional<plat::Url> responseURL() const;

  // --- the process-wide activity indicator of the library
  // Shown while an operation that updates it runs, and for 0.25 s (real
  // time) after the last one ended, so back-to-back requests do not flicker.
  static bool isNetworkActivityIndicatorVisible();

 protected:
  void run() override;
  void willFinish() override;
  plat::HttpStreamOptions streamOptions() const override;
  std::optional<plat::UrlRequest> connectionWillSendRequest(const plat::UrlRequest& request,
                                                            const plat::UrlResponse* redirectResponse) override;
  void connectionDidReceiveAuthenticationChallenge(plat::UrlConnection& connection,
                                                   const plat::UrlAuthenticationChallenge& challenge) override;
  void connectionDidReceiveResponse(const plat::UrlResponse& response) override;
  void connectionDidReceiveData(const std::string& data) override;
  void connectionDidSendBodyData(int64_t bytesWritten, int64_t totalWritten, int64_t totalExpected) override;
  void connectionDidFinishLoading() override;
  void connectionDidFailWithError(const plat::Error& error) override;

 private:
  // The answer of delegate, body and redirect block, in that order (the
  // last one asked wins); the proposed request when none takes part.
  std::optional<plat::UrlRequest> answerRequest(const plat::UrlRequest& request,
                                                const plat::UrlResponse* redirectResponse);
  // A fresh body stream for a repeated attempt (redirect, authentication).
  std::shared_ptr<plat::HttpBodySource> nextBodyStream();
  void incrementOperationCount();
  void decrementOperationCount();
  double now() const;

  const std::string uniqueString_;
  std::shared_ptr<detail::SerialBlockQueue> blockQueue_;
  mutable std::mutex mutex_;
  std::weak_ptr<HTHTTPOperationDelegate> delegate_;
  std::shared_ptr<HTHTTPRequestBody> body_;
  std::shared_ptr<void> userObject_;
  std::optional<plat::UrlAuthenticationChallenge> challenge_;
  std::optional<plat::HttpCredentials> credential_;
  std::string username_, password_;
  std::vector<std::string> trustedHosts_;
  std::string trustedCertificatesFile_;
  std::optional<double> startDate_, finishDate_;
  Block blocks_[9];
  RedirectBlock redirectBlock_;
  // The stream made in `run` goes to the first attempt; later attempts ask
  // the body for a new one.
  std::shared_ptr<plat::HttpBodySource> firstBodyStream_;
  std::atomic<bool> useCredentialStorage_{true}, trustAllHosts_{false}, updatesNetworkActivityIndicator_{true},
      performsBlocksOnMainQueue_{false};
  std::atomic<float> downloadProgress_{0}, uploadProgress_{0};
  std::atomic<bool> incremented_{false}, decremented_{false};
};

}  // namespace httpop

#pragma once
// The state of a NetHTTPRequest, shared by the files that implement it
// (life cycle, response handling, authentication, body). Guarded by the
// request's cancelledLock unless noted.

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/NetHTTPRequest.h"
#include "platform/core/RunLoop.h"
#include "platform/net/ProxySettings.h"

namespace net {

struct NetHTTPRequest::Impl {
  std::optional<plat::Url> url;
  std::string method = "GET";
  std::weak_ptr<NetHTTPRequestDelegate> delegate;
  std::weak_ptr<NetRequestQueueCallbacks> queue;
  Selector didFinish, didFail;
  HeadSelector didHead;
  std::weak_ptr<NetProgressIndicator> uploadProgress, downloadProgress;
  plat::Dictionary userInfo;
  std::shared_ptr<plat::Clock> clock;
  plat::RunLoop* loop = nullptr;  // where results are delivered; never null once made

  plat::HttpHeaders requestHeaders;
  std::vector<plat::HttpCookie> requestCookies;
  bool useHTTPVersionOne = false;
  double timeOutSeconds = 10.0;

  bool shouldRedirect = true, allowCompressedResponse = true, shouldCompressRequestBody = false;
  bool useCookiePersistance = true, useSessionPersistance = true, useKeychainPersistance = false;
  bool validatesSecureCertificate = true, shouldPresentCredentialsBeforeChallenge = true;
  bool shouldPresentAuthenticationDialog = false, shouldPresentProxyAuthenticationDialog = true;
  bool showAccurateProgress = true, shouldResetProgressIndicators = true, allowResumeForFileDownloads = false;
  unsigned defaultResponseEncoding = kStringEncodingISOLatin1, responseEncoding = kStringEncodingISOLatin1;
  std::string trustedCertificatesFile;
  plat::HostResolver hostResolver;

  // Authentication and proxies. The proxy fields are the caller's input
  // only: the engine chooses each hop's proxy and answers its challenge.
  std::string username, password, domain, proxyUsername, proxyPassword, proxyDomain, proxyHost;
  int proxyPort = 0;
  // The caller's proxy login, keyed to the proxy it names or else to the
  // proxy chosen for the request's first address (empty host: none).
  plat::ProxyServer proxyLogin;
  bool proxyLoginKeyed = false;
  // The current hop's Cookie field holds cookies the caller set itself.
  bool callerSetCookie = false;
  std::optional<plat::Url> PACurl;
  std::string authenticationScheme, authenticationRealm;
  std::optional<plat::HttpCredentials> requestCredentials;
  int authenticationRetryCount = 0;
  bool authenticationChallengeInProgress = false;
  std::shared_ptr<plat::HttpAuthentication> requestAuthentication;
  // Answer to a credentials question: 1 waiting, 2 answered (own mutex).
  std::mutex authMutex;
  std::condition_variable authCv;
  int authCondition = 1;
  bool challengePending = false;
  // Set when a redirect goes to another host: caller credentials stay behind.
  bool crossedHost = false;
  // Set once a hop carried a body or a credential: no redirect leaves the
  // origin from then on.
  bool carriedBodyOrCredential = false;

  // Body.
  std::vector<uint8_t> postBody;
  std::vector<uint8_t> compressedPostBody;
  std::string postBodyFilePath, compressedPostBodyFilePath;
  FILE* postBodyWriteStream = nullptr;
  bool shouldStreamPostDataFromDisk = false, didCreateTemporaryPostDataFile = false, haveBuiltPostBody = false;
  uint64_t postLength = 0;

  // Response.
  std::optional<plat::HttpHeaders> responseHeaders;
  int responseStatusCode = 0;
  std::string responseStatusMessage;
  std::vector<plat::HttpCookie> responseCookies;
  std::vector<uint8_t> rawResponseData;

  // Download.
  std::string downloadDestinationPath, temporaryFileDownloadPath, inflatingFilePath;
  int fileFd = -1;
  uint64_t partialDownloadSize = 0;
  uint64_t maxDownloadSize = 0;  // 0: no limit

  // Progress.
  uint64_t contentLength = 0, totalBytesRead = 0, totalBytesSent = 0, lastBytesRead = 0, lastBytesSent = 0;
  uint64_t uploadBufferSize = 0;
  bool updatedProgress = false;

  // State.
  std::optional<plat::Error> error;
  bool needsRedirect = false;
  int redirectCount = 0;
  std::optional<double> lastActivityTime;
  // Seconds from the worker's start to the end of the exchange, on the
  // loop's clock (0: none); its timer lives on the loop's thread only.
  double deadline = 0;
  std::shared_ptr<plat::Timer> deadlineTimer;
  bool haveBuiltRequestHeaders = false;
  bool callbackDelivered = false;
  bool completionPending = false;  // file work left for the worker, outside the lock
  plat::HttpRequestMessage message;
  std::unique_ptr<plat::HttpClientStream> stream;
  std::vector<uint8_t> readBuffer;

  // Held from `startAsynchronous` until the worker is done with the request
  // (or it is cancelled before a worker took it): a headless script's
  // `settle` waits for a request still queued behind four others (own mutex).
  std::mutex queuedWorkMutex;
  std::shared_ptr<void> queuedWork;
  void releaseQueuedWork() {
    std::shared_ptr<void> work;
    std::lock_guard<std::mutex> lock(queuedWorkMutex);
    work.swap(queuedWork);
  }
};

// Errors of the request library.
plat::Error netRequestError(NetRequestErrorCode code, const std::string& description,
                            std::shared_ptr<const plat::Error> underlying = nullptr);

}  // namespace net

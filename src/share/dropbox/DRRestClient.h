#pragma once
// Calls of the Dropbox web interface (version 1) as signed requests of one
// linked user (PLAINTEXT, the session's store for that user): each runs as a
// DRRequest and reports to the delegate. Whole-file uploads stream the file
// as the body. Requests run on the client's run loop (the main loop unless
// given); metadata and delta replies are read on a worker and handed back.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/core/Value.h"
#include "platform/net/UrlRequest.h"
#include "share/dropbox/DRRestClientDelegate.h"

namespace plat {
class RunLoop;
}
namespace share::oauth {
class OCOAuthCredentialConcreteStore;
}

namespace share::dropbox {

class DRRequest;
class DRSession;

class DRRestClient : public std::enable_shared_from_this<DRRestClient> {
 public:
  // The session's first linked user signs; none: the anonymous store.
  static std::shared_ptr<DRRestClient> create(std::shared_ptr<DRSession> session, plat::RunLoop* loop = nullptr);
  static std::shared_ptr<DRRestClient> create(std::shared_ptr<DRSession> session,
                                              const std::optional<std::string>& userId, plat::RunLoop* loop = nullptr);
  ~DRRestClient();

  void setDelegate(std::weak_ptr<DRRestClientDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<share::oauth::OCOAuthCredentialConcreteStore> credentialStore() const;
  void cancelAllRequests();
  size_t requestCount() const;

  // UTF-8 escaping of a path; "/" stays.
  static std::string escapePath(const std::string& path);
  static std::string bestLanguage();
  static std::string userAgent();

  // The whole-file upload of `srcPath` to `folder`/`filename`.
  void uploadFile(const std::string& filename, const std::string& folder, const std::optional<std::string>& parentRev,
                  const std::string& srcPath);
  void uploadFile(const std::string& filename, const std::string& folder, const std::string& srcPath,
                  const plat::Dictionary& params);
  void cancelFileUpload(const std::string& destPath);

  void loadMetadata(const std::string& path, const plat::Dictionary& params = {});
  void loadDelta(const std::optional<std::string>& cursor);
  void loadFile(const std::string& path, const std::optional<std::string>& rev, const std::string& destPath);
  void cancelFileLoad(const std::string& path);
  void createFolder(const std::string& path);
  void deletePath(const std::string& path);
  void moveFrom(const std::string& from, const std::string& to);
  void copyFrom(const std::string& from, const std::string& to);
  void loadAccountInfo();
  void loadRevisionsForFile(const std::string& path, long limit = 10);
  void restoreFile(const std::string& path, const std::string& rev);
  void searchPath(const std::string& path, const std::string& keyword);
  void loadSharableLinkForFile(const std::string& path, bool shortUrl = true);

  // A thumbnail ("PNG" for .png and .gif paths, else "JPEG") into `destPath`.
  void loadThumbnail(const std::string& path, const std::optional<std::string>& size, const std::string& destPath);
  void cancelThumbnailLoad(const std::string& path, const std::optional<std::string>& size);
  // Up to 2 MiB of `fromPath` from `offset` as the next chunk of an upload.
  void uploadFileChunk(const std::optional<std::string>& uploadId, uint64_t offset, const std::string& fromPath);
  // Commits a chunked upload as `folder`/`filename`.
  void uploadFileFromUploadId(const std::string& filename, const std::string& folder,
                              const std::optional<std::string>& parentRev, const std::string& uploadId);
  void createCopyRef(const std::string& path);
  void copyFromRef(const std::string& copyRef, const std::string& to);
  void loadStreamableURLForFile(const std::string& path);

  // The token steps of a sign-in without the sign-in screen.
  void loadRequestToken();
  bool requestTokenLoaded() const;
  // The web page that authorises the request token; nothing without one.
  std::optional<std::string> authorizeURL() const;
  void loadAccessToken();
  // Reads "oauth_token", "oauth_token_secret" and "uid" of a token answer;
  // false when a piece is not one "key=value".
  static bool parse(const std::string& answer, std::string& token, std::string& secret, std::string* userId);

  // The signed request of an API or content call (GET unless given).
  plat::UrlRequest requestWithHost(const std::string& host, const std::string& path, const plat::Dictionary& params,
                                   const std::string& method = "GET") const;

 private:
  DRRestClient(std::shared_ptr<DRSession> session, std::optional<std::string> userId, plat::RunLoop* loop);
  // Runs `request` kept in `requests_`; on success `onDone`, on error the
  // failure callback `onError` (after the 401 check when asked).
  void run(const plat::UrlRequest& request, plat::Dictionary userInfo, bool check401,
           std::function<void(DRRestClient&, DRRequest&)> onDone,
           void (DRRestClientDelegate::*onError)(DRRestClient&, const plat::Error&));
  // `run` for a reply that must be JSON, a list when `expectArray`: the
  // delegate, while there is one, gets `onJson` with the reply, or `onError`
  // when the reply is not what was asked for.
  void runForJson(const plat::UrlRequest& request, plat::Dictionary userInfo, bool check401,
                  std::function<void(DRRestClientDelegate&, DRRestClient&, const plat::Value&)> onJson,
                  void (DRRestClientDelegate::*onError)(DRRestClient&, const plat::Error&), bool expectArray = false);
  void checkAuthorizationFailure(const DRRequest& request);
  std::shared_ptr<DRRestClientDelegate> delegate() const { return delegate_.lock(); }
  // A POST to `address` whose pairs and signature travel in the query, the
  // body being the caller's (a file or a chunk).
  plat::UrlRequest signedQueryRequest(const std::string& address, const plat::Dictionary& params) const;
  // Runs `build` on a worker and `deliver` with its result on this loop.
  void parseOffThread(std::function<std::optional<plat::Value>()> build,
                      std::function<void(DRRestClient&, const std::optional<plat::Value>&)> deliver);

  std::shared_ptr<DRSession> session_;
  std::optional<std::string> userId_;
  std::string root_;
  plat::RunLoop* loop_;
  std::weak_ptr<DRRestClientDelegate> delegate_;
  std::set<std::shared_ptr<DRRequest>> requests_;
  std::map<std::string, std::shared_ptr<DRRequest>> loadRequests_, imageLoadRequests_, uploadRequests_;
};

}  // namespace share::dropbox

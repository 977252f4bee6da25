/*
 * Builds a signed request for each Dropbox web call from the session's credential store, starts it
 * as a DRRequest and reports the outcome to the client's delegate. Most calls go through run(),
 * which keeps the request in requests_ until its completion erases it, or through runForJson(),
 * which also checks that the reply is JSON of the expected kind. File loads, thumbnails and
 * uploads are instead kept in maps keyed by path, so a repeat call can cancel or supersede the
 * earlier one. Every completion holds the client weakly, and the destructor cancels whatever is
 * still tracked.
 */
#include "share/dropbox/DRRestClient.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/Format.h"
#include "platform/core/GlobalQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/net/PercentEscape.h"
#include "platform/store/Bundle.h"
#include "share/dropbox/DRConstants.h"
#include "share/dropbox/DRRequest.h"
#include "share/dropbox/DRSession.h"
#include "share/dropbox/DRSessionDelegate.h"
#include "share/oauth/DRLog.h"
#include "share/oauth/OCOAuthCredentialConcreteStore.h"
#include "share/oauth/OCOAuthSignatureParameter.h"
#include "share/oauth/OCOAuthURLRequest.h"

namespace share::dropbox {
namespace oauth = share::oauth;
namespace {

using Delegate = DRRestClientDelegate;

// Every parameter becomes a string pair for signing: strings as they are, other values as their
// description text.
oauth::OCURLRequestParameters requestPairs(const plat::Dictionary& params) {
  oauth::OCURLRequestParameters out;
  for (const auto& [k, v] : params) out.emplace_back(k, v.isString() ? v.asString() : v.description());
  return out;
}

// A field that is not a string gives empty text.
std::string replyText(const plat::Value& v, const char* key) {
  const plat::Value& x = v[key];
  return x.isString() ? x.asString() : std::string();
}

// Takes an array; a non-dictionary element becomes an entry built from an empty dictionary, so
// positions stay aligned with the reply.
std::vector<DRMetadata> metadataList(const plat::Value& array) {
  std::vector<DRMetadata> out;
  for (const auto& e : array.asArray()) out.emplace_back(e.isDictionary() ? e.asDictionary() : plat::Dictionary{});
  return out;
}

}  // namespace

// Picks the session's first user id, or none when the session is null or has no users; the other
// overload then refuses a null session.
std::shared_ptr<DRRestClient> DRRestClient::create(std::shared_ptr<DRSession> session, plat::RunLoop* loop) {
  std::optional<std::string> user;
  if (session) {
    auto ids = session->userIds();
    if (!ids.empty()) user = ids.front();
  }
  return create(std::move(session), user, loop);
}

std::shared_ptr<DRRestClient> DRRestClient::create(std::shared_ptr<DRSession> session,
                                                   const std::optional<std::string>& userId, plat::RunLoop* loop) {
  if (!session) {
    oauth::DRLogErrorMessage("DropboxClient: cannot initialize a DRRestClient with a nil session");
    return nullptr;
  }
  return std::shared_ptr<DRRestClient>(new DRRestClient(std::move(session), userId, loop));
}

// root_ is read from the session once, at construction.
DRRestClient::DRRestClient(std::shared_ptr<DRSession> session, std::optional<std::string> userId, plat::RunLoop* loop)
    : session_(std::move(session)), userId_(std::move(userId)), root_(session_->root()), loop_(loop) {}

// cancel() clears every request's callbacks, so nothing reports to this client after it is gone.
DRRestClient::~DRRestClient() { cancelAllRequests(); }

// Falls back to the session's store for no user when this user has no store of their own.
std::shared_ptr<oauth::OCOAuthCredentialConcreteStore> DRRestClient::credentialStore() const {
  auto store = session_->credentialStoreForUserId(userId_);
  return store ? store : session_->credentialStoreForUserId(std::nullopt);
}

// Each request is cancelled before the containers are cleared: cancel() drops the callbacks, and
// clearing then releases the requests, whose destructors remove any temporary files.
void DRRestClient::cancelAllRequests() {
  for (auto& r : requests_) r->cancel();
  for (auto& [k, r] : loadRequests_) r->cancel();
  for (auto& [k, r] : imageLoadRequests_) r->cancel();
  for (auto& [k, r] : uploadRequests_) r->cancel();
  requests_.clear();
  loadRequests_.clear();
  imageLoadRequests_.clear();
  uploadRequests_.clear();
}

size_t DRRestClient::requestCount() const {
  return requests_.size() + loadRequests_.size() + imageLoadRequests_.size() + uploadRequests_.size();
}

std::string DRRestClient::escapePath(const std::string& path) {
  return plat::percentEscape(path, ":?=,!$&'()*+;[]@#~");
}

// Computed once per process: the first preferred language when the main bundle has a matching
// "<language>.lproj" folder, otherwise "en". For example, a preferred "de" with a "de.lproj"
// folder gives "de", and without that folder gives "en".
std::string DRRestClient::bestLanguage() {
  static const std::string language = [] {
    auto preferred = plat::Bundle::preferredLanguages();
    if (!preferred.empty()) {
      struct stat st {};
      std::string folder = plat::Bundle::main().resourcePath() + "/" + preferred.front() + ".lproj";
      if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return preferred.front();
    }
    return std::string("en");
  }();
  return language;
}

// Computed once per process: the display name with spaces removed, the short version and the SDK
// version. For example, "My App" at version 2.1 gives "MyApp/2.1 VexloDropboxClient/" followed by
// kDRSDKVersion.
std::string DRRestClient::userAgent() {
  static const std::string agent = [] {
    auto& bundle = plat::Bundle::main();
    std::string name = bundle.objectForInfoDictionaryKey("CFBundleDisplayName").asString();
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return plat::format("%@/%@ VexloDropboxClient/%@", name,
                        bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString(), kDRSDKVersion);
  }();
  return agent;
}

plat::UrlRequest DRRestClient::requestWithHost(const std::string& host, const std::string& path,
                                               const plat::Dictionary& params, const std::string& method) const {
  // The API version is joined directly to the escaped path, so every path passed here starts with
  // "/".
  const std::string address = plat::format("%@://%@/%@%@", kDRProtocol, host, kDRAPIVersion, escapePath(path));
  // "locale" is put in first, so a caller's own "locale" parameter replaces it.
  plat::Dictionary all{{"locale", bestLanguage()}};
  for (const auto& [k, v] : params) all[k] = v;
  auto store = credentialStore();
  // The OAuth parameters come first and the call's own pairs follow; all of them are signed
  // together.
  oauth::OCURLRequestParameters pairs = store->oauthParameters();
  auto extra = requestPairs(all);
  pairs.insert(pairs.end(), extra.begin(), extra.end());
  oauth::OCOAuthURLRequest request(address, pairs);
  request.setHTTPMethod(method);
  auto signedRequest = request.urlRequestSignedWithSecret(store->signingKey(), store->signatureMethod());
  // A host setting that makes no URL gives a request that fails at once.
  plat::UrlRequest out = signedRequest ? *signedRequest : plat::UrlRequest();
  out.timeoutInterval = 20.0;
  out.headers.set("User-Agent", userAgent());
  return out;
}

// Only errors that DRIsAuthorizationFailure accepts reach the session delegate, which is given
// this client's user id or empty text when there is none.
void DRRestClient::checkAuthorizationFailure(const DRRequest& request) {
  if (!request.error() || !DRIsAuthorizationFailure(*request.error())) return;
  if (auto d = session_->delegate()) d->sessionDidReceiveAuthorizationFailure(*session_, userId_.value_or(""));
}

// Starts a tracked request: onDone runs on success or a 304, and onError, a member of the
// delegate, runs on any other error. check401 decides whether authorization failures also reach
// the session.
void DRRestClient::run(const plat::UrlRequest& request, plat::Dictionary userInfo, bool check401,
                       std::function<void(DRRestClient&, DRRequest&)> onDone,
                       void (DRRestClientDelegate::*onError)(DRRestClient&, const plat::Error&)) {
  // Weak, so a pending request does not keep the client alive, and a released client gets no
  // callbacks.
  std::weak_ptr<DRRestClient> self = weak_from_this();
  auto r = DRRequest::create(
      request,
      [self, check401, onDone, onError](DRRequest& done) {
        auto client = self.lock();
        if (!client) return;
        // Keeps the request alive until the callback ends, since erasing it from requests_ may
        // drop its last owner.
        auto keep = done.shared_from_this();
        // A 304 counts as success here and goes to onDone. Through runForJson it still reaches
        // onError, because parseResponseAsType refuses any request whose error is set;
        // loadMetadata reports it as unchanged instead.
        if (done.error() && !(done.error()->domain() == kDRErrorDomain && done.error()->code() == 304)) {
          if (check401) client->checkAuthorizationFailure(done);
          if (auto d = client->delegate()) ((*d).*onError)(*client, *done.error());
        } else {
          onDone(*client, done);
        }
        // The request is erased only after the delegate has been told.
        client->requests_.erase(keep);
      },
      session_->connectionOptions(), loop_);
  r->setUserInfo(std::move(userInfo));
  // requests_ is the request's only owner here; without this insert the returned pointer would go
  // out of scope and the destructor would cancel the exchange at once.
  requests_.insert(r);
}

// Adds a reply check to run(): a reply that is not a dictionary, or not an array when expectArray
// is true, goes to onError with the invalid-response error set by parseResponseAsType. Without a
// delegate nothing is reported.
void DRRestClient::runForJson(const plat::UrlRequest& request, plat::Dictionary userInfo, bool check401,
                              std::function<void(Delegate&, DRRestClient&, const plat::Value&)> onJson,
                              void (Delegate::*onError)(DRRestClient&, const plat::Error&), bool expectArray) {
  run(request, std::move(userInfo), check401,
      [onJson = std::move(onJson), onError, expectArray](DRRestClient& client, DRRequest& done) {
        auto json = done.parseResponseAsType(expectArray);
        auto d = client.delegate();
        if (!d) return;
        if (json)
          onJson(*d, client, *json);
        else
          ((*d).*onError)(client, *done.error());
      },
      onError);
}

// build runs on the global queue and deliver runs on the client's run loop, or the main loop when
// none was given. The client is looked up again there, so one released in the meantime gets
// nothing.
void DRRestClient::parseOffThread(std::function<std::optional<plat::Value>()> build,
                                  std::function<void(DRRestClient&, const std::optional<plat::Value>&)> deliver) {
  std::weak_ptr<DRRestClient> self = weak_from_this();
  plat::RunLoop* loop = loop_ ? loop_ : &plat::RunLoop::main();
  plat::GlobalQueue::get().async([self, loop, build = std::move(build), deliver = std::move(deliver)] {
    auto result = build();
    // The result is captured by value into the posted task, because the queue task has ended by
    // the time it is delivered.
    loop->post([self, result, deliver] {
      if (auto client = self.lock()) deliver(*client, result);
    });
  });
}

// Builds a POST whose parameters and signature travel in the query string, which leaves the body
// free for file bytes. The pairs are sorted before the parameter string is made, and the signature
// is computed over that same sorted string.
plat::UrlRequest DRRestClient::signedQueryRequest(const std::string& address, const plat::Dictionary& params) const {
  auto store = credentialStore();
  oauth::OCURLRequestParameters pairs = store->oauthParameters();
  auto extra = requestPairs(params);
  pairs.insert(pairs.end(), extra.begin(), extra.end());
  std::stable_sort(pairs.begin(), pairs.end());
  const std::string parameterString = oauth::OCURLRequestParameter::parameterStringForParameters(pairs);
  oauth::OCOAuthURLRequest forSigning(address, pairs);
  forSigning.setHTTPMethod("POST");
  oauth::OCOAuthSignatureParameter signature(parameterString, store->signingKey(), forSigning,
                                             store->signatureMethod());
  // An address that does not parse gives a default-constructed URL.
  auto url = plat::Url::parse(plat::format("%@?%@&%@", address, parameterString, signature.URLEncodedParameterString()));
  plat::UrlRequest request(url.value_or(plat::Url()));
  request.method = "POST";
  request.headers.set("Content-Type", "application/octet-stream");
  return request;
}

void DRRestClient::uploadFile(const std::string& filename, const std::string& folder,
                              const std::optional<std::string>& parentRev, const std::string& srcPath) {
  // "overwrite" is always "false" here, and "parent_rev" is sent only when given.
  plat::Dictionary params{{"overwrite", "false"}};
  if (parentRev) params["parent_rev"] = *parentRev;
  uploadFile(filename, folder, srcPath, params);
}

void DRRestClient::uploadFile(const std::string& filename, const std::string& folder, const std::string& srcPath,
                              const plat::Dictionary& params) {
  std::string destPath = folder;
  // Example: folder "/docs" and name "a.txt" give "/docs/a.txt", and an empty folder gives
  // "/a.txt".
  if (destPath.empty() || destPath.back() != '/') destPath += '/';
  destPath += filename;

  struct stat st {};
  const bool exists = ::stat(srcPath.c_str(), &st) == 0;
  // A missing file or a folder is refused before any network use: the delegate gets
  // DRErrorFileNotFound or DRErrorIllegalFileType, with both paths in the error.
  if (!exists || S_ISDIR(st.st_mode)) {
    const bool folderSource = exists && S_ISDIR(st.st_mode);
    plat::Error error(kDRErrorDomain, folderSource ? DRErrorIllegalFileType : DRErrorFileNotFound,
                      plat::Dictionary{{"sourcePath", srcPath}, {"destinationPath", destPath}});
    oauth::DRLogWarningMessage("DropboxClient: %@ (%@)",
                               std::string(folderSource ? "Unable to upload folders" : "File does not exist"), srcPath);
    if (auto d = delegate()) d->uploadFileFailedWithError(*this, error);
    return;
  }

  // Example: root R and destination "/docs/a.txt" give a URL ending in files_put/R/docs/a.txt on
  // the content host, with the path escaped.
  const std::string address = plat::format("%@://%@/%@/files_put/%@%@", kDRProtocol, DRContentHost(), kDRAPIVersion,
                                            root_, escapePath(destPath));
  plat::UrlRequest request = signedQueryRequest(address, params);
  // The length comes from the stat taken above, not from the stream, so the file must keep that
  // size until it is sent.
  request.headers.set("Content-Length", plat::format("%llu", static_cast<unsigned long long>(st.st_size)));
  // The body is read from the file afresh for every attempt.
  request.bodyStream = [srcPath] { return plat::HttpBodySource::fromFile(srcPath); };

  std::weak_ptr<DRRestClient> self = weak_from_this();
  auto r = DRRequest::create(
      request,
      [self, destPath, srcPath](DRRequest& done) {
        auto client = self.lock();
        if (!client) return;
        auto keep = done.shared_from_this();
        auto json = done.parseResponseAsType(false);
        if (json) {
          // On success the delegate gets the destination path, the source path and the entry built
          // from the reply dictionary.
          if (auto d = client->delegate()) d->uploadedFile(*client, destPath, srcPath, DRMetadata(json->asDictionary()));
        } else {
          // Every failure, an unparsable reply included, is checked for an authorization failure.
          client->checkAuthorizationFailure(done);
          if (auto d = client->delegate()) d->uploadFileFailedWithError(*client, *done.error());
        }
        auto it = client->uploadRequests_.find(destPath);
        // The entry is erased only if the map still points at this request, since a newer upload
        // to the same destination may have replaced it.
        if (it != client->uploadRequests_.end() && it->second == keep) client->uploadRequests_.erase(it);
      },
      session_->connectionOptions(), loop_);
  // Progress reports carry both paths, so the delegate can tell concurrent uploads apart.
  r->setUploadProgressCallback([self, destPath, srcPath](DRRequest& q) {
    auto client = self.lock();
    if (!client) return;
    if (auto d = client->delegate()) d->uploadProgress(*client, q.uploadProgress(), destPath, srcPath);
  });
  r->setUserInfo({{"sourcePath", srcPath}, {"destinationPath", destPath}});
  r->setSourcePath(srcPath);
  // A repeat upload to the same destination does not cancel the first: the older request moves
  // into requests_, so replacing the map entry does not release it.
  if (auto old = uploadRequests_.find(destPath); old != uploadRequests_.end()) requests_.insert(old->second);
  uploadRequests_[destPath] = r;
}

// Once cancelled, that upload makes no delegate call at all.
void DRRestClient::cancelFileUpload(const std::string& destPath) {
  auto it = uploadRequests_.find(destPath);
  if (it == uploadRequests_.end()) return;
  it->second->cancel();
  uploadRequests_.erase(it);
}

void DRRestClient::loadMetadata(const std::string& path, const plat::Dictionary& params) {
  plat::Dictionary info = params;
  info["path"] = path;
  // The parameters go into the request and also, together with "path", into userInfo, so errors
  // carry them.
  run(requestWithHost(DRApiHost(), plat::format("/metadata/%@%@", root_, path), params), info, true,
      [path](DRRestClient& client, DRRequest& done) {
        // run() passes a 304 on to onDone, and here it becomes metadataUnchangedAtPath rather than
        // a failure.
        if (done.statusCode() == 304) {
          if (auto d = client.delegate()) d->metadataUnchangedAtPath(client, path);
          return;
        }
        auto json = done.resultJSON();
        plat::Dictionary userInfo = done.userInfo();
        // Only the type check runs on the global queue; the entry is built from the dictionary on
        // the run loop.
        client.parseOffThread(
            [json] { return json && json->isDictionary() ? json : std::nullopt; },
            [userInfo](DRRestClient& c, const std::optional<plat::Value>& result) {
              auto d = c.delegate();
              if (result) {
                if (d) d->loadedMetadata(c, DRMetadata(result->asDictionary()));
                return;
              }
              oauth::DRLogWarningMessage("DropboxClient: error parsing metadata");
              // A reply that is not a JSON dictionary becomes DRErrorInvalidResponse carrying the
              // request's userInfo.
              if (d) d->loadMetadataFailedWithError(c, plat::Error(kDRErrorDomain, DRErrorInvalidResponse, userInfo));
            });
      },
      &Delegate::loadMetadataFailedWithError);
}

// Without a cursor, no "cursor" parameter is sent.
void DRRestClient::loadDelta(const std::optional<std::string>& cursor) {
  plat::Dictionary params;
  if (cursor) params["cursor"] = *cursor;
  // The parameters double as userInfo, so a failed delta carries the cursor it was sent with.
  run(requestWithHost(DRApiHost(), "/delta", params, "POST"), params, true,
      [](DRRestClient& client, DRRequest& done) {
        auto json = done.resultJSON();
        plat::Dictionary userInfo = done.userInfo();
        client.parseOffThread(
            [json] { return json && json->isDictionary() ? json : std::nullopt; },
            [userInfo](DRRestClient& c, const std::optional<plat::Value>& result) {
              auto d = c.delegate();
              if (result) {
                std::vector<DRDeltaEntry> entries;
                // Items of "entries" that are not arrays are skipped; each pair becomes a
                // DRDeltaEntry whose metadata is empty when the second element is null.
                for (const auto& e : (*result)["entries"].asArray())
                  if (e.isArray()) entries.emplace_back(e.asArray());
                // A missing "cursor" gives empty text.
                if (d)
                  d->loadedDeltaEntries(c, entries, (*result)["reset"].asBool(), replyText(*result, "cursor"),
                                        (*result)["has_more"].asBool());
                return;
              }
              oauth::DRLogWarningMessage("DropboxClient: error parsing metadata");
              if (d) d->loadDeltaFailedWithError(c, plat::Error(kDRErrorDomain, DRErrorInvalidResponse, userInfo));
            });
      },
      &Delegate::loadDeltaFailedWithError);
}

// Downloads into destPath through the request's temporary file; a new load of the same path
// cancels the earlier one, which then reports nothing.
void DRRestClient::loadFile(const std::string& path, const std::optional<std::string>& rev,
                            const std::string& destPath) {
  plat::Dictionary params;
  if (rev) params["rev"] = *rev;
  std::weak_ptr<DRRestClient> self = weak_from_this();
  auto r = DRRequest::create(
      requestWithHost(DRContentHost(), plat::format("/files/%@%@", root_, path), params),
      [self, path, destPath](DRRequest& done) {
        auto client = self.lock();
        if (!client) return;
        auto keep = done.shared_from_this();
        auto d = client->delegate();
        // Unlike run(), this path treats a 304 as an error, so it goes to loadFileFailedWithError
        // like any other failure.
        if (done.error()) {
          client->checkAuthorizationFailure(done);
          if (d) d->loadFileFailedWithError(*client, *done.error());
        } else if (d) {
          std::optional<DRMetadata> metadata;
          // The entry comes from the X-Dropbox-Metadata header, and only when that header held a
          // JSON dictionary.
          if (done.xDropboxMetadataJSON()) metadata = DRMetadata(*done.xDropboxMetadataJSON());
          // Success means status 200, which needs a response, so response() is set here.
          d->loadedFile(*client, destPath, done.response()->headers.value("Content-Type").value_or(""), metadata);
        }
        auto it = client->loadRequests_.find(path);
        if (it != client->loadRequests_.end() && it->second == keep) client->loadRequests_.erase(it);
      },
      session_->connectionOptions(), loop_);
  r->setResultFilename(destPath);
  r->setUserInfo({{"path", path}, {"destinationPath", destPath}, {"rev", rev.value_or("")}});
  r->setDownloadProgressCallback([self, destPath](DRRequest& q) {
    auto client = self.lock();
    if (!client) return;
    if (auto d = client->delegate()) d->loadProgress(*client, q.downloadProgress(), destPath);
  });
  // The earlier load of the same path is cancelled before its map entry is replaced, so its
  // temporary file is removed and its callbacks never run.
  if (auto old = loadRequests_.find(path); old != loadRequests_.end()) old->second->cancel();
  loadRequests_[path] = r;
}

void DRRestClient::cancelFileLoad(const std::string& path) {
  auto it = loadRequests_.find(path);
  if (it == loadRequests_.end()) return;
  it->second->cancel();
  loadRequests_.erase(it);
}

void DRRestClient::createFolder(const std::string& path) {
  plat::Dictionary params{{"root", root_}, {"path", path}};
  // The parameters double as userInfo, so errors carry root and path.
  runForJson(requestWithHost(DRApiHost(), "/fileops/create_folder", params, "POST"), params, true,
             [](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.createdFolder(client, DRMetadata(json.asDictionary()));
             },
             &Delegate::createFolderFailedWithError);
}

void DRRestClient::deletePath(const std::string& path) {
  plat::Dictionary params{{"root", root_}, {"path", path}};
  // No reply body is read: deletedPath is reported for any answer that is not an error, and for a
  // 304 too.
  run(requestWithHost(DRApiHost(), "/fileops/delete", params, "POST"), params, true,
      [path](DRRestClient& client, DRRequest&) {
        if (auto d = client.delegate()) d->deletedPath(client, path);
      },
      &Delegate::deletePathFailedWithError);
}

void DRRestClient::moveFrom(const std::string& from, const std::string& to) {
  plat::Dictionary params{{"root", root_}, {"from_path", from}, {"to_path", to}};
  runForJson(requestWithHost(DRApiHost(), "/fileops/move", params, "POST"), params, true,
             [from](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.movedPath(client, from, DRMetadata(json.asDictionary()));
             },
             &Delegate::movePathFailedWithError);
}

void DRRestClient::copyFrom(const std::string& from, const std::string& to) {
  plat::Dictionary params{{"root", root_}, {"from_path", from}, {"to_path", to}};
  runForJson(requestWithHost(DRApiHost(), "/fileops/copy", params, "POST"), params, true,
             [from](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.copiedPath(client, from, DRMetadata(json.asDictionary()));
             },
             &Delegate::copyPathFailedWithError);
}

void DRRestClient::loadAccountInfo() {
  // No request parameters are sent; "root" appears only in the userInfo of errors.
  runForJson(requestWithHost(DRApiHost(), "/account/info", {}), {{"root", root_}}, true,
             [](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.loadedAccountInfo(client, DRAccountInfo(json.asDictionary()));
             },
             &Delegate::loadAccountInfoFailedWithError);
}

// The revisions reply is an array, so expectArray is true. check401 is false, so authorization
// failures are not passed to the session.
void DRRestClient::loadRevisionsForFile(const std::string& path, long limit) {
  // The limit is sent as decimal text, for example 10 as "10".
  plat::Dictionary params{{"rev_limit", plat::format("%ld", limit)}};
  runForJson(requestWithHost(DRApiHost(), plat::format("/revisions/%@%@", root_, path), params),
             {{"path", path}, {"limit", static_cast<long long>(limit)}}, false,
             [path](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.loadedRevisions(client, metadataList(json), path);
             },
             &Delegate::loadRevisionsFailedWithError, true);
}

void DRRestClient::restoreFile(const std::string& path, const std::string& rev) {
  // check401 is false, so an authorization failure here reaches only restoreFileFailedWithError.
  runForJson(requestWithHost(DRApiHost(), plat::format("/restore/%@%@", root_, path), {{"rev", rev}}),
             {{"path", path}, {"rev", rev}}, false,
             [](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.restoredFile(client, DRMetadata(json.asDictionary()));
             },
             &Delegate::restoreFileFailedWithError);
}

void DRRestClient::searchPath(const std::string& path, const std::string& keyword) {
  // Uses run() rather than runForJson, so a reply that is not an array still counts as success,
  // with results left empty.
  run(requestWithHost(DRApiHost(), plat::format("/search/%@%@", root_, path), {{"query", keyword}}),
      {{"path", path}, {"keyword", keyword}}, true,
      [path, keyword](DRRestClient& client, DRRequest& done) {
        auto json = done.resultJSON();
        std::optional<std::vector<DRMetadata>> results;
        if (json && json->isArray()) results = metadataList(*json);
        if (auto d = client.delegate()) d->loadedSearchResults(client, results, path, keyword);
      },
      &Delegate::searchFailedWithError);
}

void DRRestClient::loadSharableLinkForFile(const std::string& path, bool shortUrl) {
  runForJson(requestWithHost(DRApiHost(), plat::format("/shares/%@%@", root_, path),
                             {{"short_url", shortUrl ? "true" : "false"}}),
             {{"path", path}}, true,
             [path](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.loadedSharableLink(client, replyText(json, "url"), path);
             },
             &Delegate::loadSharableLinkFailedWithError);
}

void DRRestClient::loadThumbnail(const std::string& path, const std::optional<std::string>& size,
                                 const std::string& destPath) {
  // The name must be more than its extension: "/.png" asks for JPEG.
  std::string upper = path.substr(path.find_last_of('/') + 1);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Example: "/pics/Photo.gif" gives "PHOTO.GIF", and PNG is requested. A path without a slash
  // uses the whole path, because npos + 1 wraps to 0.
  const bool png = upper.size() > 4 && (upper.ends_with(".PNG") || upper.ends_with(".GIF"));
  plat::Dictionary params{{"format", png ? "PNG" : "JPEG"}};
  if (size) params["size"] = *size;
  // The key joins path and size: "/a.jpg" with "small" gives "/a.jpg##small" and with no size
  // gives "/a.jpg##", so each size is loaded and cancelled separately.
  const std::string key = plat::format("%@##%@", path, size.value_or(""));
  std::weak_ptr<DRRestClient> self = weak_from_this();
  auto r = DRRequest::create(
      requestWithHost(DRContentHost(), plat::format("/thumbnails/%@%@", root_, path), params),
      [self, key, destPath](DRRequest& done) {
        auto client = self.lock();
        if (!client) return;
        auto keep = done.shared_from_this();
        auto d = client->delegate();
        if (done.error()) {
          client->checkAuthorizationFailure(done);
          if (d) d->loadThumbnailFailedWithError(*client, *done.error());
        } else if (d) {
          std::optional<DRMetadata> metadata;
          if (done.xDropboxMetadataJSON()) metadata = DRMetadata(*done.xDropboxMetadataJSON());
          d->loadedThumbnail(*client, destPath, metadata);
        }
        auto it = client->imageLoadRequests_.find(key);
        if (it != client->imageLoadRequests_.end() && it->second == keep) client->imageLoadRequests_.erase(it);
      },
      session_->connectionOptions(), loop_);
  r->setResultFilename(destPath);
  r->setUserInfo({{"root", root_}, {"path", path}, {"destinationPath", destPath}, {"size", size.value_or("")}});
  // As with file loads, a repeat of the same path and size cancels the earlier load.
  if (auto old = imageLoadRequests_.find(key); old != imageLoadRequests_.end()) old->second->cancel();
  imageLoadRequests_[key] = r;
}

void DRRestClient::cancelThumbnailLoad(const std::string& path, const std::optional<std::string>& size) {
  auto it = imageLoadRequests_.find(plat::format("%@##%@", path, size.value_or("")));
  if (it == imageLoadRequests_.end()) return;
  it->second->cancel();
  imageLoadRequests_.erase(it);
}

// Sends one chunk of at most 2,097,152 bytes (2 * 1024 * 1024) read from fromPath at offset. The
// delegate gets the upload id, offset and expiry that the reply gives.
void DRRestClient::uploadFileChunk(const std::optional<std::string>& uploadId, uint64_t offset,
                                   const std::string& fromPath) {
  plat::Dictionary info{{"fromPath", fromPath}, {"offset", static_cast<long long>(offset)},
                        {"upload_id", uploadId.value_or("")}};
  // The "e" mode flag asks for close-on-exec where the C library supports it.
  std::FILE* f = std::fopen(fromPath.c_str(), "rbe");
  // An unreadable file is reported to the delegate, or only logged when there is no delegate.
  if (!f) {
    if (auto d = delegate())
      d->uploadFileChunkFailedWithError(*this, plat::Error(kDRErrorDomain, DRErrorFileNotFound, info));
    else
      oauth::DRLogWarningMessage(
          "DropboxClient: unable to read file in -[DRRestClient uploadFileChunk:offset:fromPath:] (fromPath=%@)", fromPath);
    return;
  }
  constexpr size_t kChunk = 2 * 1024 * 1024;
  std::string bytes(kChunk, '\0');
  size_t n = 0;
  // A failed seek or an offset at or past the end reads nothing; the chunk is then sent empty,
  // after a warning.
  if (::fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0) n = std::fread(bytes.data(), 1, kChunk, f);
  std::fclose(f);
  // The buffer is cut to what was read: if 700,000 bytes remain past the offset, the body is
  // 700,000 bytes.
  bytes.resize(n);
  if (n == 0) oauth::DRLogWarningMessage("DropboxClient: did not read any data from file (fromPath=%@)", fromPath);

  plat::Dictionary params{{"offset", plat::format("%llu", static_cast<unsigned long long>(offset))}};
  // "upload_id" is sent only when one was given.
  if (uploadId) params["upload_id"] = *uploadId;
  plat::UrlRequest request = signedQueryRequest(
      plat::format("%@://%@/%@/chunked_upload", kDRProtocol, DRContentHost(), kDRAPIVersion), params);
  request.headers.set("Content-Length", plat::format("%lu", static_cast<unsigned long>(n)));
  request.body = std::move(bytes);

  std::weak_ptr<DRRestClient> self = weak_from_this();
  auto r = DRRequest::create(
      request,
      [self, fromPath](DRRequest& done) {
        auto client = self.lock();
        if (!client) return;
        auto keep = done.shared_from_this();
        auto json = done.parseResponseAsType(false);
        if (auto d = client->delegate()) {
          if (json) {
            const plat::Value& expires = (*json)["expires"];
            // An "expires" that is not a string, or not in the service's date layout, gives no
            // expiry.
            d->uploadedFileChunk(*client, replyText(*json, "upload_id"), (*json)["offset"].asInt(), fromPath,
                                 expires.isString() ? DRMetadata::parseDate(expires.asString()) : std::nullopt);
          } else {
            d->uploadFileChunkFailedWithError(*client, *done.error());
          }
        }
        // Unlike run(), this completion never calls checkAuthorizationFailure.
        client->requests_.erase(keep);
      },
      session_->connectionOptions(), loop_);
  r->setUploadProgressCallback([self, uploadId, offset, fromPath](DRRequest& q) {
    auto client = self.lock();
    if (!client) return;
    if (auto d = client->delegate())
      d->uploadFileChunkProgress(*client, q.uploadProgress(), uploadId.value_or(""), int64_t(offset), fromPath);
  });
  r->setUserInfo(info);
  requests_.insert(r);
}

void DRRestClient::uploadFileFromUploadId(const std::string& filename, const std::string& folder,
                                          const std::optional<std::string>& parentRev, const std::string& uploadId) {
  std::string dest = folder;
  if (dest.empty() || dest.back() != '/') dest += '/';
  // Joined the same way as in uploadFile: "/docs" and "a.txt" give "/docs/a.txt".
  dest = plat::format("%@%@", dest, filename);
  plat::Dictionary params{{"upload_id", uploadId}, {"overwrite", "false"}};
  if (parentRev) params["parent_rev"] = *parentRev;
  // The commit goes to the content host, with the destination in the URL path.
  runForJson(requestWithHost(DRContentHost(), plat::format("/commit_chunked_upload/%@%@", root_, dest), params, "POST"),
             {{"uploadId", uploadId}, {"destPath", dest}, {"parentRev", parentRev.value_or("")}}, false,
             [dest, uploadId](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.uploadedFileFromUploadId(client, dest, uploadId, DRMetadata(json.asDictionary()));
             },
             &Delegate::uploadFromUploadIdFailedWithError);
}

void DRRestClient::createCopyRef(const std::string& path) {
  runForJson(requestWithHost(DRApiHost(), plat::format("/copy_ref/%@%@", root_, path), {}, "POST"), {{"path", path}}, true,
             [path](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.createdCopyRef(client, replyText(json, "copy_ref"), path);
             },
             &Delegate::createCopyRefFailedWithError);
}

void DRRestClient::copyFromRef(const std::string& copyRef, const std::string& to) {
  plat::Dictionary params{{"from_copy_ref", copyRef}, {"root", root_}, {"to_path", to}};
  runForJson(requestWithHost(DRApiHost(), "/fileops/copy/", params, "POST"), params, true,
             [copyRef](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.copiedRef(client, copyRef, DRMetadata(json.asDictionary()));
             },
             &Delegate::copyFromRefFailedWithError);
}

void DRRestClient::loadStreamableURLForFile(const std::string& path) {
  runForJson(requestWithHost(DRApiHost(), plat::format("/media/%@%@", root_, path), {}), {{"path", path}}, true,
             [path](Delegate& d, DRRestClient& client, const plat::Value& json) {
               d.loadedStreamableURL(client, replyText(json, "url"), path);
             },
             &Delegate::loadStreamableURLFailedWithError);
}

// Parses an "a=b&c=d" form reply in which each piece must hold exactly one "=". Example:
// "oauth_token_secret=s&oauth_token=t&uid=7" sets secret "s", token "t" and, when userId is given,
// "7". Unknown keys are logged and skipped, and "uid" is skipped silently when userId is null.
bool DRRestClient::parse(const std::string& answer, std::string& token, std::string& secret, std::string* userId) {
  size_t pos = 0;
  // Uses <= so the piece after the last "&" is read. An empty answer yields one empty piece, which
  // has no "=" and fails; a trailing "&" fails the same way.
  while (pos <= answer.size()) {
    size_t amp = answer.find('&', pos);
    if (amp == std::string::npos) amp = answer.size();
    const std::string piece = answer.substr(pos, amp - pos);
    pos = amp + 1;
    size_t eq = piece.find('=');
    // A value that holds its own "=" fails as well, for example "k=a=b".
    if (eq == std::string::npos || piece.find('=', eq + 1) != std::string::npos) {
      oauth::DRLogErrorMessage("DRRestClient+OSX: error parsing oauth result");
      return false;
    }
    const std::string key = piece.substr(0, eq), value = piece.substr(eq + 1);
    if (key == "oauth_token")
      token = value;
    else if (key == "oauth_token_secret")
      secret = value;
    else if (key == "uid" && userId)
      *userId = value;
    else if (key != "uid")
      oauth::DRLogErrorMessage("DRRestClient+Dropbox: unknown parameter received");
  }
  return true;
}

void DRRestClient::loadRequestToken() {
  run(requestWithHost(DRApiHost(), "/oauth/request_token", {}), {}, false,
      [](DRRestClient& client, DRRequest& done) {
        std::string token, secret;
        // The parse result is not checked; a field the reply lacks is stored as empty text.
        DRRestClient::parse(done.resultString(), token, secret, nullptr);
        auto store = client.credentialStore();
        store->setRequestToken(token);
        store->setRequestTokenSecret(secret);
        if (auto d = client.delegate()) d->restClientLoadedRequestToken(client);
      },
      &Delegate::loadRequestTokenFailedWithError);
}

// True once any request token is stored, whether or not the user has authorized it.
bool DRRestClient::requestTokenLoaded() const { return credentialStore()->requestToken().has_value(); }

std::optional<std::string> DRRestClient::authorizeURL() const {
  auto store = credentialStore();
  if (!store->requestToken()) {
    oauth::DRLogErrorMessage("DRRestClient: You must get a request token before creating the authorize url");
    return std::nullopt;
  }
  // Example: token T and consumer key K give
  // .../oauth/authorize?oauth_token=T&osx_protocol=db-K&embedded=1 on the web host; with no
  // consumer key the protocol is just "db-".
  return plat::format("%@://%@/%@/oauth/authorize?oauth_token=%@&osx_protocol=%@&embedded=1", kDRProtocol, DRWebHost(),
                      kDRAPIVersion, *store->requestToken(), plat::format("db-%@", store->consumerKey().value_or("")));
}

void DRRestClient::loadAccessToken() {
  // Only the presence of a request token is checked here; whether it was authorized is for the
  // service to answer.
  if (!requestTokenLoaded()) {
    oauth::DRLogErrorMessage(
        "DRRestClient: You must get a request token and authorize it before getting an access token");
    return;
  }
  std::weak_ptr<DRRestClient> self = weak_from_this();
  auto r = DRRequest::create(
      requestWithHost(DRApiHost(), "/oauth/access_token", {}),
      [self](DRRequest& done) {
        auto client = self.lock();
        if (!client) return;
        auto keep = done.shared_from_this();
        auto store = client->credentialStore();
        auto d = client->delegate();
        if (done.error()) {
          // A 401 or 403 discards the request token, so the next sign-in starts with a new one;
          // other errors keep it for another try.
          if (done.statusCode() == 401 || done.statusCode() == 403) {
            store->setRequestToken(std::nullopt);
            store->setRequestTokenSecret(std::nullopt);
          }
          if (d) d->loadAccessTokenFailedWithError(*client, *done.error());
        } else {
          // Cleared before the access token is stored, so requestTokenLoaded() becomes false
          // again.
          store->setRequestToken(std::nullopt);
          store->setRequestTokenSecret(std::nullopt);
          std::string token, secret, uid;
          DRRestClient::parse(done.resultString(), token, secret, &uid);
          client->session_->updateAccessToken(token, secret, uid);
          // A client made without a user id takes on the one this reply names.
          if (!client->userId_) client->userId_ = uid;
          if (d) d->restClientLoadedAccessToken(*client);
        }
        client->requests_.erase(keep);
      },
      session_->connectionOptions(), loop_);
  requests_.insert(r);
}

}  // namespace share::dropbox

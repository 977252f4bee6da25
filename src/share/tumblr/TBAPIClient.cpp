/*
 * A client for the service's v2 API. Each call has a builder, which returns a signed
 * HTHTTPOperation or nullptr when a needed value is empty or no blog host can be made, and a
 * sender that passes it to sendRequest. Builders add "api_key" and put the parameters in the query
 * (GET), a form body (POST) or a multipart body (uploads). signRequest then adds an OAuth
 * Authorization header from the tokens in the keychain. sendRequest queues the operation and posts
 * the reply's "response" entry and replyError's verdict to the callback loop, or to the main loop
 * when there is none.
 */
#include "share/tumblr/TBAPIClient.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/net/PercentEscape.h"
#include "platform/store/Keychain.h"
#include "platform/store/Settings.h"
#include "share/httpop/HTHTTPFormEncodedBody.h"
#include "share/httpop/HTHTTPMultipartBody.h"
#include "share/httpop/HTHTTPOperation.h"
#include "share/httpop/HTHTTPOperationQueue.h"
#include "share/tumblr/TBFunctions.h"
#include "share/tumblr/TBOAuth.h"

// Threads: builders run on the caller's thread; the finish and fail blocks
// on each operation's block queue; callbacks on the callback loop.

namespace tumblr {

namespace {

// Tokens live under this service, as the accounts "OAuthToken" and "OAuthTokenSecret".
constexpr const char* kKeychainService = "TBAPIClient";

// A keychain that cannot be read or written is logged: the token then reads
// as absent, and the next share signs in again.
std::string readToken(const char* account) {
  auto found = plat::Keychain::shared().findGenericPassword(kKeychainService, account);
  if (!found) {
    plat::logf("TBAPIClient: %@", found.error().localizedDescription());
    return "";
  }
  // A keychain that can be read but lacks the item also reads as "".
  return *found ? (*found)->str() : "";
}

void storeToken(const char* account, const std::string& value) {
  auto keychain = plat::Keychain::shared();
  // An empty value removes the item, so storing "" is how a token is cleared.
  auto done = value.empty() ? keychain.removeGenericPassword(kKeychainService, account)
                            : keychain.setGenericPassword(kKeychainService, account, plat::Data(value));
  if (!done) plat::logf("TBAPIClient: %@", done.error().localizedDescription());
}

// Code 0 marks a failure that has no HTTP or service status. The description is set only when one
// is given.
plat::Error requestError(long code, const std::string& description = "") {
  plat::Dictionary info;
  if (!description.empty()) info[plat::kLocalizedDescriptionKey] = description;
  return plat::Error(kTBRequestFailedDomain, code, std::move(info));
}

// The service's verdict on a reply: success only with a "meta" whose
// "status" is 2xx. A reply without one (an error page of a proxy or of the
// service's front end) carries the HTTP status when that is no success, so
// a refusal still reads as one.
std::optional<plat::Error> replyError(const std::optional<plat::Value>& json, int httpStatus) {
  // An HTTP success gives a fallback of 0, so a 200 reply without "meta" is still an error, with
  // code 0. An HTML page served with status 503 gives code 503.
  const long fallback = httpStatus >= 200 && httpStatus < 300 ? 0 : httpStatus;
  if (!json || !json->isDictionary()) return requestError(fallback);
  auto meta = json->asDictionary().find("meta");
  if (meta == json->asDictionary().end() || !meta->second.isDictionary()) return requestError(fallback);
  auto status = meta->second.asDictionary().find("status");
  // A "meta" without "status" reads as 0 and so fails below. A "status" of 201 passes, and 404
  // becomes error 404.
  long code = status == meta->second.asDictionary().end() ? 0 : long(status->second.asInt());
  if (code < 200 || code >= 300) return requestError(code);
  return std::nullopt;
}

std::optional<plat::Value> responseEntry(const std::optional<plat::Value>& json) {
  // The entry is returned whatever the status, so a failed call can hand its "response" to the
  // callback together with the error.
  if (!json || !json->isDictionary()) return std::nullopt;
  auto it = json->asDictionary().find("response");
  if (it == json->asDictionary().end()) return std::nullopt;
  return it->second;
}

// The dictionary is taken by value and the copy is returned, so the caller's parameters stay
// untouched. The key replaces any value the caller gave for it.
plat::Dictionary with(plat::Dictionary parameters, const std::string& key, const std::string& value) {
  parameters[key] = value;
  return parameters;
}

// One shared slot for a call's callback: whichever block delivers takes it,
// so it runs at most once.
struct CallbackSlot {
  std::mutex mutex;
  TBAPICallback callback;
  TBAPICallback take() {
    // The finish and fail blocks may take from different threads, and the lock keeps each take
    // whole.
    std::lock_guard<std::mutex> lock(mutex);
    return std::move(callback);
  }
};

}  // namespace

TBAPIClient& TBAPIClient::sharedInstance() {
  static auto* instance = new TBAPIClient;  // lives for the process, as its queue's work may
  return *instance;
}

TBAPIClient::TBAPIClient(TBTumblrAuthenticator& authenticator)
    : authenticator_(authenticator), queue_(httpop::HTHTTPOperationQueue::create()) {}

TBAPIClient::~TBAPIClient() = default;

// Each read goes to the keychain and nothing is cached, so signRequest reads both tokens for every
// request.
std::string TBAPIClient::OAuthToken() const { return readToken("OAuthToken"); }
void TBAPIClient::setOAuthToken(const std::string& token) { storeToken("OAuthToken", token); }
std::string TBAPIClient::OAuthTokenSecret() const { return readToken("OAuthTokenSecret"); }
void TBAPIClient::setOAuthTokenSecret(const std::string& secret) { storeToken("OAuthTokenSecret", secret); }

// Paths are appended directly after "/v2/", so they are written without a leading "/", as in
// "user/info".
std::string TBAPIClient::baseURL() { return plat::Settings::shared().value("TumblrApiServer") + "/v2/"; }

// --- sign-in

void TBAPIClient::authenticate(const std::string& urlScheme, TBSignInCallback callback) {
  // On failure both tokens are removed rather than left over from an earlier sign-in. On success
  // both are stored before the callback runs.
  authenticator_.authenticate(urlScheme, [callback](const std::string& token, const std::string& secret,
                                                          const std::optional<plat::Error>& error) {
    storeToken("OAuthToken", error ? "" : token);
    storeToken("OAuthTokenSecret", error ? "" : secret);
    if (callback) callback(error);
  });
}

void TBAPIClient::xAuth(const std::string& userName, const std::string& password, TBSignInCallback callback) {
  // Uses the same token handling as authenticate, for a sign-in by user name and password.
  authenticator_.xAuth(userName, password, [callback](const std::string& token, const std::string& secret,
                                                            const std::optional<plat::Error>& error) {
    storeToken("OAuthToken", error ? "" : token);
    storeToken("OAuthTokenSecret", error ? "" : secret);
    if (callback) callback(error);
  });
}

// Reads "user" then "name" from the "response" entry of a user/info reply, as sendRequest delivers
// it. A missing or empty name is an error with code 0.
plat::Result<std::string> TBAPIClient::blogNameFromUserInfo(const std::optional<plat::Value>& response) {
  if (response && response->isDictionary()) {
    auto user = response->asDictionary().find("user");
    if (user != response->asDictionary().end() && user->second.isDictionary()) {
      auto name = user->second.asDictionary().find("name");
      if (name != user->second.asDictionary().end() && name->second.isString() && !name->second.asString().empty())
        return name->second.asString();
    }
  }
  return requestError(0, "The Tumblr account names no blog");
}

// --- shared steps

TBRequest TBAPIClient::getRequestWithPath(const std::string& path, const plat::Dictionary& parameters) {
  // Any "api_key" the caller passed is replaced with the consumer key.
  plat::Dictionary query = with(parameters, "api_key", OAuthConsumerKey());
  auto op = httpop::HTHTTPOperation::withURLString(baseURL() + path, &query);
  if (!op) return nullptr;
  op->setContinuesInAppBackground(true);
  op->setRequestTimeoutInterval(timeoutInterval_);
  // The query pairs are part of the URL handed to the signer, so no separate pairs are passed.
  signRequest(*op, {});
  return op;
}

TBRequest TBAPIClient::postRequestWithPath(const std::string& path, const plat::Dictionary& parameters) {
  plat::Dictionary form = with(parameters, "api_key", OAuthConsumerKey());
  auto op = httpop::HTHTTPOperation::withURLString(baseURL() + path);
  if (!op) return nullptr;
  op->setContinuesInAppBackground(true);
  op->setRequestTimeoutInterval(timeoutInterval_);
  op->setRequestMethod("POST");
  // Method and body are set before signing, because signRequest reads the method and passes the
  // same form pairs to the signer.
  op->setRequestBody(httpop::HTHTTPFormEncodedBody::withDictionary(form));
  signRequest(*op, form);
  return op;
}

TBRequest TBAPIClient::multipartPostRequest(const std::string& blogName, const std::string& type,
                                            const plat::Dictionary& parameters,
                                            const std::vector<std::string>& filePaths,
                                            const std::vector<std::string>& contentTypes,
                                            const std::vector<std::string>& fileNames) {
  auto host = TBBlogHostName(blogName);
  if (!host) return nullptr;
  // "api_key" and "type" override any values the caller gave. These text fields are passed to the
  // signer; the files are not.
  plat::Dictionary fields = with(with(parameters, "api_key", OAuthConsumerKey()), "type", type);
  auto op = httpop::HTHTTPOperation::withURLString(baseURL() + TBBlogPath(*host, "post"));
  if (!op) return nullptr;
  op->setRequestMethod("POST");
  op->setContinuesInAppBackground(true);
  auto body = httpop::HTHTTPMultipartBody::withDictionary(fields);
  if (body->parts().size() != fields.size()) return nullptr;  // a parameter that is no text, or a bad name
  for (size_t i = 0; i < filePaths.size(); ++i) {
    // One file is sent as "data", several as "data[0]", "data[1]" and so on. A missing content
    // type or file name is passed as "". If any file cannot be added, the builder returns nullptr.
    std::string key = filePaths.size() == 1 ? "data" : "data[" + std::to_string(i) + "]";
    if (!body->addFile(filePaths[i], key, i < contentTypes.size() ? contentTypes[i] : "",
                       i < fileNames.size() ? fileNames[i] : ""))
      return nullptr;
  }
  op->setRequestBody(body);
  op->setRequestTimeoutInterval(timeoutInterval_);
  signRequest(*op, fields);
  return op;
}

void TBAPIClient::signRequest(httpop::HTHTTPOperation& op, const plat::Dictionary& postParameters) {
  op.setValue("TBTumblrClient", "User-Agent");
  // Custom headers come after User-Agent, so one can replace it. They come before Authorization,
  // which is set last and so replaces any custom one.
  for (const auto& [name, value] : customHeaders_) op.setValue(value, name);
  op.setValue(TBOAuth::headerForURL(op.requestURL().absoluteString(), op.requestMethod(), postParameters,
                                    op.uniqueString(), OAuthConsumerKey(), OAuthConsumerSecret(), OAuthToken(),
                                    OAuthTokenSecret()),
              "Authorization");
}

void TBAPIClient::deliver(plat::RunLoop* loop, TBAPICallback callback, std::optional<plat::Value> response,
                          std::optional<plat::Error> error) {
  if (!callback) return;
  // A null loop means the main run loop. Posting hands the callback to that loop instead of
  // running it inside the operation block.
  plat::RunLoop& target = loop ? *loop : plat::RunLoop::main();
  target.post([callback = std::move(callback), response = std::move(response), error = std::move(error)] {
    callback(response, error);
  });
}

// This form uses callbackLoop_, which may be null.
void TBAPIClient::sendRequest(const TBRequest& op, TBAPICallback callback) { sendRequest(op, callbackLoop_, std::move(callback)); }

void TBAPIClient::sendRequest(const TBRequest& op, plat::RunLoop* loop, TBAPICallback callback) {
  if (!op) {
    // A builder's nullptr still reaches the callback, as an error with code 0 posted to the loop,
    // and nothing is queued.
    deliver(loop, std::move(callback), std::nullopt, requestError(0, "The Tumblr request lacks a blog name or a value it needs"));
    return;
  }
  // Without a callback no blocks are set, and the operation runs unobserved.
  if (callback) {
    auto slot = std::make_shared<CallbackSlot>();
    slot->callback = std::move(callback);
    op->setDidFinishLoadingBlock([slot, loop](httpop::HTHTTPOperation& done) {
      auto json = done.responseJSON();
      // Both values are delivered together: the "response" entry when the JSON has one, and
      // replyError's verdict, which can fail a reply whose HTTP status is 2xx.
      deliver(loop, slot->take(), responseEntry(json), replyError(json, done.responseStatusCode()));
    });
    op->setDidFailBlock([slot, loop](httpop::HTHTTPOperation& done) {
      deliver(loop, slot->take(), std::nullopt, done.error());
    });
  }
  queue_->addOperation(op);
}

// --- the calls

TBRequest TBAPIClient::blogGet(const std::string& blogName, const std::string& subPath,
                               const plat::Dictionary& parameters) {
  auto host = TBBlogHostName(blogName);
  // When TBBlogHostName yields no host for the name, the builder returns nullptr.
  return host ? getRequestWithPath(TBBlogPath(*host, subPath), parameters) : nullptr;
}

TBRequest TBAPIClient::blogPost(const std::string& blogName, const std::string& subPath,
                                const plat::Dictionary& parameters) {
  auto host = TBBlogHostName(blogName);
  return host ? postRequestWithPath(TBBlogPath(*host, subPath), parameters) : nullptr;
}

TBRequest TBAPIClient::userInfoRequest() { return getRequestWithPath("user/info", {}); }
void TBAPIClient::userInfo(TBAPICallback cb) { sendRequest(userInfoRequest(), std::move(cb)); }

TBRequest TBAPIClient::dashboardRequest(const plat::Dictionary& p) { return getRequestWithPath("user/dashboard", p); }
void TBAPIClient::dashboard(const plat::Dictionary& p, TBAPICallback cb) { sendRequest(dashboardRequest(p), std::move(cb)); }

TBRequest TBAPIClient::likesRequest(const plat::Dictionary& p) { return getRequestWithPath("user/likes", p); }
void TBAPIClient::likes(const plat::Dictionary& p, TBAPICallback cb) { sendRequest(likesRequest(p), std::move(cb)); }

TBRequest TBAPIClient::followingRequest(const plat::Dictionary& p) { return getRequestWithPath("user/following", p); }
void TBAPIClient::following(const plat::Dictionary& p, TBAPICallback cb) { sendRequest(followingRequest(p), std::move(cb)); }

TBRequest TBAPIClient::followRequest(const std::string& blogName) {
  auto host = TBBlogHostName(blogName);
  // Follow and unfollow name the blog by its host in the "url" pair.
  return host ? postRequestWithPath("user/follow", {{"url", *host}}) : nullptr;
}
void TBAPIClient::follow(const std::string& blogName, TBAPICallback cb) { sendRequest(followRequest(blogName), std::move(cb)); }

TBRequest TBAPIClient::unfollowRequest(const std::string& blogName) {
  auto host = TBBlogHostName(blogName);
  return host ? postRequestWithPath("user/unfollow", {{"url", *host}}) : nullptr;
}
void TBAPIClient::unfollow(const std::string& blogName, TBAPICallback cb) {
  sendRequest(unfollowRequest(blogName), std::move(cb));
}

TBRequest TBAPIClient::likeRequest(const std::string& postID, const std::string& reblogKey) {
  // An empty ID or reblog key fails early as a nullptr request.
  if (postID.empty() || reblogKey.empty()) return nullptr;
  return postRequestWithPath("user/like", {{"id", postID}, {"reblog_key", reblogKey}});
}
void TBAPIClient::like(const std::string& postID, const std::string& reblogKey, TBAPICallback cb) {
  sendRequest(likeRequest(postID, reblogKey), std::move(cb));
}

TBRequest TBAPIClient::unlikeRequest(const std::string& postID, const std::string& reblogKey) {
  if (postID.empty() || reblogKey.empty()) return nullptr;
  return postRequestWithPath("user/unlike", {{"id", postID}, {"reblog_key", reblogKey}});
}
void TBAPIClient::unlike(const std::string& postID, const std::string& reblogKey, TBAPICallback cb) {
  sendRequest(unlikeRequest(postID, reblogKey), std::move(cb));
}

TBRequest TBAPIClient::blogInfoRequest(const std::string& blogName) { return blogGet(blogName, "info", {}); }
void TBAPIClient::blogInfo(const std::string& blogName, TBAPICallback cb) { sendRequest(blogInfoRequest(blogName), std::move(cb)); }

TBRequest TBAPIClient::followersRequest(const std::string& blogName, const plat::Dictionary& p) {
  return blogGet(blogName, "followers", p);
}
void TBAPIClient::followers(const std::string& blogName, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(followersRequest(blogName, p), std::move(cb));
}

TBRequest TBAPIClient::postsRequest(const std::string& blogName, const std::string& type, const plat::Dictionary& p) {
  // The type is escaped so that it stays a single path segment. An empty type lists all posts
  // under "posts".
  return blogGet(blogName, type.empty() ? "posts" : "posts/" + plat::percentEscape(type, plat::kUrlReservedCharacters), p);
}
void TBAPIClient::posts(const std::string& blogName, const std::string& type, const plat::Dictionary& p,
                        TBAPICallback cb) {
  sendRequest(postsRequest(blogName, type, p), std::move(cb));
}

TBRequest TBAPIClient::queueRequest(const std::string& blogName, const plat::Dictionary& p) {
  return blogGet(blogName, "posts/queue", p);
}
void TBAPIClient::queue(const std::string& blogName, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(queueRequest(blogName, p), std::move(cb));
}

TBRequest TBAPIClient::draftsRequest(const std::string& blogName, const plat::Dictionary& p) {
  return blogGet(blogName, "posts/draft", p);
}
void TBAPIClient::drafts(const std::string& blogName, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(draftsRequest(blogName, p), std::move(cb));
}

TBRequest TBAPIClient::submissionsRequest(const std::string& blogName, const plat::Dictionary& p) {
  return blogGet(blogName, "posts/submission", p);
}
void TBAPIClient::submissions(const std::string& blogName, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(submissionsRequest(blogName, p), std::move(cb));
}

TBRequest TBAPIClient::likesRequest(const std::string& blogName, const plat::Dictionary& p) {
  return blogGet(blogName, "likes", p);
}
void TBAPIClient::likes(const std::string& blogName, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(likesRequest(blogName, p), std::move(cb));
}

TBRequest TBAPIClient::postRequest(const std::string& blogName, const std::string& type, const plat::Dictionary& p) {
  // "type" overrides any value the caller passed.
  return blogPost(blogName, "post", with(p, "type", type));
}
void TBAPIClient::post(const std::string& blogName, const std::string& type, const plat::Dictionary& p,
                       TBAPICallback cb) {
  sendRequest(postRequest(blogName, type, p), std::move(cb));
}

TBRequest TBAPIClient::editPostRequest(const std::string& blogName, const plat::Dictionary& p) {
  return blogPost(blogName, "post/edit", p);
}
void TBAPIClient::editPost(const std::string& blogName, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(editPostRequest(blogName, p), std::move(cb));
}

TBRequest TBAPIClient::reblogPostRequest(const std::string& blogName, const plat::Dictionary& p) {
  return blogPost(blogName, "post/reblog", p);
}
void TBAPIClient::reblogPost(const std::string& blogName, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(reblogPostRequest(blogName, p), std::move(cb));
}

TBRequest TBAPIClient::deletePostRequest(const std::string& blogName, const std::string& postID) {
  if (postID.empty()) return nullptr;
  return blogPost(blogName, "post/delete", {{"id", postID}});
}
void TBAPIClient::deletePost(const std::string& blogName, const std::string& postID, TBAPICallback cb) {
  sendRequest(deletePostRequest(blogName, postID), std::move(cb));
}

TBRequest TBAPIClient::textRequest(const std::string& b, const plat::Dictionary& p) { return postRequest(b, "text", p); }
void TBAPIClient::text(const std::string& b, const plat::Dictionary& p, TBAPICallback cb) { sendRequest(textRequest(b, p), std::move(cb)); }
TBRequest TBAPIClient::quoteRequest(const std::string& b, const plat::Dictionary& p) { return postRequest(b, "quote", p); }
void TBAPIClient::quote(const std::string& b, const plat::Dictionary& p, TBAPICallback cb) { sendRequest(quoteRequest(b, p), std::move(cb)); }
TBRequest TBAPIClient::linkRequest(const std::string& b, const plat::Dictionary& p) { return postRequest(b, "link", p); }
void TBAPIClient::link(const std::string& b, const plat::Dictionary& p, TBAPICallback cb) { sendRequest(linkRequest(b, p), std::move(cb)); }
TBRequest TBAPIClient::chatRequest(const std::string& b, const plat::Dictionary& p) { return postRequest(b, "chat", p); }
void TBAPIClient::chat(const std::string& b, const plat::Dictionary& p, TBAPICallback cb) { sendRequest(chatRequest(b, p), std::move(cb)); }

TBRequest TBAPIClient::photoRequest(const std::string& blogName, const std::vector<std::string>& filePaths,
                                    const std::vector<std::string>& contentTypes,
                                    const std::vector<std::string>& fileNames, const plat::Dictionary& p) {
  return multipartPostRequest(blogName, "photo", p, filePaths, contentTypes, fileNames);
}
void TBAPIClient::photo(const std::string& blogName, const std::vector<std::string>& filePaths,
                        const std::vector<std::string>& contentTypes, const std::vector<std::string>& fileNames,
                        const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(photoRequest(blogName, filePaths, contentTypes, fileNames, p), std::move(cb));
}

namespace {
// An empty value becomes an empty list, so video and audio without a file path send no data part.
std::vector<std::string> oneOrNone(const std::string& value) {
  return value.empty() ? std::vector<std::string>{} : std::vector<std::string>{value};
}
}  // namespace

TBRequest TBAPIClient::videoRequest(const std::string& blogName, const std::string& filePath,
                                    const std::string& contentType, const std::string& fileName,
                                    const plat::Dictionary& p) {
  return multipartPostRequest(blogName, "video", p, oneOrNone(filePath), oneOrNone(contentType), oneOrNone(fileName));
}
void TBAPIClient::video(const std::string& blogName, const std::string& filePath, const std::string& contentType,
                        const std::string& fileName, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(videoRequest(blogName, filePath, contentType, fileName, p), std::move(cb));
}

TBRequest TBAPIClient::audioRequest(const std::string& blogName, const std::string& filePath,
                                    const std::string& contentType, const std::string& fileName,
                                    const plat::Dictionary& p) {
  return multipartPostRequest(blogName, "audio", p, oneOrNone(filePath), oneOrNone(contentType), oneOrNone(fileName));
}
void TBAPIClient::audio(const std::string& blogName, const std::string& filePath, const std::string& contentType,
                        const std::string& fileName, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(audioRequest(blogName, filePath, contentType, fileName, p), std::move(cb));
}

TBRequest TBAPIClient::taggedRequest(const std::string& tag, const plat::Dictionary& p) {
  // An empty tag yields nullptr.
  if (tag.empty()) return nullptr;
  return getRequestWithPath("tagged", with(p, "tag", tag));
}
void TBAPIClient::tagged(const std::string& tag, const plat::Dictionary& p, TBAPICallback cb) {
  sendRequest(taggedRequest(tag, p), std::move(cb));
}

void TBAPIClient::avatar(const std::string& blogName, int size, TBAPICallback callback) {
  avatar(blogName, size, callbackLoop_, std::move(callback));
}

void TBAPIClient::avatar(const std::string& blogName, int size, plat::RunLoop* loop, TBAPICallback callback) {
  // The size becomes the last path segment, so 64 gives "avatar/64".
  auto op = blogGet(blogName, "avatar/" + std::to_string(size), {});
  // With no operation or no callback, the shared path does the rest: it delivers the error, or
  // just queues the operation.
  if (!op || !callback) {
    sendRequest(op, loop, std::move(callback));
    return;
  }
  auto slot = std::make_shared<CallbackSlot>();
  slot->callback = std::move(callback);
  op->setDidFinishLoadingBlock([slot, loop](httpop::HTHTTPOperation& done) {
    int status = done.responseStatusCode();
    // The reply is image bytes rather than JSON, so only the HTTP status decides. A status outside
    // 2xx becomes an error with that code and no body.
    if (status < 200 || status >= 300) return deliver(loop, slot->take(), std::nullopt, requestError(status));
    // Absent body data is delivered as empty data.
    deliver(loop, slot->take(), plat::Value(plat::Data(done.responseData().value_or(""))), std::nullopt);
  });
  op->setDidFailBlock([slot, loop](httpop::HTHTTPOperation& done) {
    deliver(loop, slot->take(), std::nullopt, done.error());
  });
  queue_->addOperation(op);
}

}  // namespace tumblr

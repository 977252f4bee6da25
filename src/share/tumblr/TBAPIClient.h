#pragma once
// The client of the Tumblr v2 web interface. Each call becomes an HTTP
// operation, signed with OAuth 1.0a, run on the client's own operation
// queue; its decoded result comes back on the callback loop (the main loop
// unless set). Every call has a builder (`...Request`) that returns the
// signed operation unsent, or nothing when an argument it needs is missing.
//
// The API is on the setting "TumblrApiServer" (scheme and host, https by
// default). The user's access token and secret are kept in the keychain.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"
#include "share/tumblr/TBTumblrAuthenticator.h"

namespace plat {
class RunLoop;
}
namespace httpop {
class HTHTTPOperation;
class HTHTTPOperationQueue;
}  // namespace httpop

namespace tumblr {

inline constexpr const char* kTBRequestFailedDomain = "Request failed";

// The reply's "response" entry (nothing when absent), and the error when
// the call failed. A failed call may still carry a "response".
using TBAPICallback = std::function<void(const std::optional<plat::Value>& response, const std::optional<plat::Error>& error)>;
using TBSignInCallback = std::function<void(const std::optional<plat::Error>& error)>;
using TBRequest = std::shared_ptr<httpop::HTHTTPOperation>;

class TBAPIClient {
 public:
  static TBAPIClient& sharedInstance();
  explicit TBAPIClient(TBTumblrAuthenticator& authenticator = TBTumblrAuthenticator::sharedInstance());
  ~TBAPIClient();
  TBAPIClient(const TBAPIClient&) = delete;
  TBAPIClient& operator=(const TBAPIClient&) = delete;

  std::string OAuthConsumerKey() const { return authenticator_.OAuthConsumerKey(); }
  void setOAuthConsumerKey(const std::string& key) { authenticator_.setOAuthConsumerKey(key); }
  std::string OAuthConsumerSecret() const { return authenticator_.OAuthConsumerSecret(); }
  void setOAuthConsumerSecret(const std::string& secret) { authenticator_.setOAuthConsumerSecret(secret); }
  // The user's access token and secret, read from and written to the
  // keychain; empty when signed out.
  std::string OAuthToken() const;
  void setOAuthToken(const std::string& token);
  std::string OAuthTokenSecret() const;
  void setOAuthTokenSecret(const std::string& secret);

  const std::map<std::string, std::string>& customHeaders() const { return customHeaders_; }
  void setCustomHeaders(std::map<std::string, std::string> headers) { customHeaders_ = std::move(headers); }
  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
  httpop::HTHTTPOperationQueue& operationQueue() { return *queue_; }
  // Where callbacks run; null means the main loop of the moment.
  void setDefaultCallbackLoop(plat::RunLoop* loop) { callbackLoop_ = loop; }

  // Sign-in through the authenticator; the tokens it obtains are stored
  // (cleared on failure) before `callback` runs.
  void authenticate(const std::string& urlScheme, TBSignInCallback callback);
  void xAuth(const std::string& userName, const std::string& password, TBSignInCallback callback);
  bool handleOpenURL(const std::string& url) { return authenticator_.handleOpenURL(url); }

  // The blog name of a "user/info" response ("user" → "name"); an error
  // when the reply names none.
  static plat::Result<std::string> blogNameFromUserInfo(const std::optional<plat::Value>& response);

  // --- the calls: builders and sending forms
  TBRequest userInfoRequest();
  void userInfo(TBAPICallback callback);
  TBRequest dashboardRequest(const plat::Dictionary& parameters);
  void dashboard(const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest likesRequest(const plat::Dictionary& parameters);
  void likes(const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest followingRequest(const plat::Dictionary& parameters);
  void following(const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest followRequest(const std::string& blogName);
  void follow(const std::string& blogName, TBAPICallback callback);
  TBRequest unfollowRequest(const std::string& blogName);
  void unfollow(const std::string& blogName, TBAPICallback callback);
  TBRequest likeRequest(const std::string& postID, const std::string& reblogKey);
  void like(const std::string& postID, const std::string& reblogKey, TBAPICallback callback);
  TBRequest unlikeRequest(const std::string& postID, const std::string& reblogKey);
  void unlike(const std::string& postID, const std::string& reblogKey, TBAPICallback callback);
  TBRequest blogInfoRequest(const std::string& blogName);
  void blogInfo(const std::string& blogName, TBAPICallback callback);
  TBRequest followersRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void followers(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  // An empty type asks for posts of every type.
  TBRequest postsRequest(const std::string& blogName, const std::string& type, const plat::Dictionary& parameters);
  void posts(const std::string& blogName, const std::string& type, const plat::Dictionary& parameters,
             TBAPICallback callback);
  TBRequest queueRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void queue(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest draftsRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void drafts(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest submissionsRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void submissions(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest likesRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void likes(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest postRequest(const std::string& blogName, const std::string& type, const plat::Dictionary& parameters);
  void post(const std::string& blogName, const std::string& type, const plat::Dictionary& parameters,
            TBAPICallback callback);
  TBRequest editPostRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void editPost(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest reblogPostRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void reblogPost(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest deletePostRequest(const std::string& blogName, const std::string& postID);
  void deletePost(const std::string& blogName, const std::string& postID, TBAPICallback callback);
  TBRequest textRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void text(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest quoteRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void quote(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest linkRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void link(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest chatRequest(const std::string& blogName, const plat::Dictionary& parameters);
  void chat(const std::string& blogName, const plat::Dictionary& parameters, TBAPICallback callback);
  // One file part per path, under "data" for one file, else "data[0]", "data[1]"...
  TBRequest photoRequest(const std::string& blogName, const std::vector<std::string>& filePaths,
                  const std::vector<std::string>& contentTypes, const std::vector<std::string>& fileNames,
                  const plat::Dictionary& parameters);
  void photo(const std::string& blogName, const std::vector<std::string>& filePaths,
             const std::vector<std::string>& contentTypes, const std::vector<std::string>& fileNames,
             const plat::Dictionary& parameters, TBAPICallback callback);
  // An empty path sends no file.
  TBRequest videoRequest(const std::string& blogName, const std::string& filePath, const std::string& contentType,
                  const std::string& fileName, const plat::Dictionary& parameters);
  void video(const std::string& blogName, const std::string& filePath, const std::string& contentType,
             const std::string& fileName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest audioRequest(const std::string& blogName, const std::string& filePath, const std::string& contentType,
                  const std::string& fileName, const plat::Dictionary& parameters);
  void audio(const std::string& blogName, const std::string& filePath, const std::string& contentType,
             const std::string& fileName, const plat::Dictionary& parameters, TBAPICallback callback);
  TBRequest taggedRequest(const std::string& tag, const plat::Dictionary& parameters);
  void tagged(const std::string& tag, const plat::Dictionary& parameters, TBAPICallback callback);
  // The avatar picture's bytes (as data), checked by HTTP status.
  void avatar(const std::string& blogName, int size, TBAPICallback callback);
  void avatar(const std::string& blogName, int size, plat::RunLoop* loop, TBAPICallback callback);

  // --- shared steps
  TBRequest getRequestWithPath(const std::string& path, const plat::Dictionary& parameters);
  TBRequest postRequestWithPath(const std::string& path, const plat::Dictionary& parameters);
  TBRequest multipartPostRequest(const std::string& blogName, const std::string& type, const plat::Dictionary& parameters,
                          const std::vector<std::string>& filePaths, const std::vector<std::string>& contentTypes,
                          const std::vector<std::string>& fileNames);
  void signRequest(httpop::HTHTTPOperation& op, const plat::Dictionary& postParameters);
  // A missing operation (a refused builder) reports its error at once.
  void sendRequest(const TBRequest& op, TBAPICallback callback);
  void sendRequest(const TBRequest& op, plat::RunLoop* loop, TBAPICallback callback);
  // "<TumblrApiServer>/v2/".
  static std::string baseURL();

 private:
  TBRequest blogGet(const std::string& blogName, const std::string& subPath, const plat::Dictionary& parameters);
  TBRequest blogPost(const std::string& blogName, const std::string& subPath, const plat::Dictionary& parameters);
  // Runs `callback` on `loop` (the main loop of the moment when null).
  static void deliver(plat::RunLoop* loop, TBAPICallback callback, std::optional<plat::Value> response,
                      std::optional<plat::Error> error);

  TBTumblrAuthenticator& authenticator_;
  std::shared_ptr<httpop::HTHTTPOperationQueue> queue_;
  std::map<std::string, std::string> customHeaders_;
  double timeoutInterval_ = 60.0;
  plat::RunLoop* callbackLoop_ = nullptr;
};

}  // namespace tumblr

/*
 * Runs one Flickr call at a time over the owned transport and turns the transport's callbacks into
 * delegate messages. Each starting method refuses while the transport is busy. It then builds a
 * signed URL or body, tags the transport with a session string and starts it. On completion the
 * tag picks the reader: the two token steps parse a "name=value&..." reply, and every other call
 * maps an XML reply. The status code seen earlier decides whether errors carry it. The upload's
 * temporary file name is the shared state that every exit path clears.
 */
#include "share/flickr/FKFlickrAPIRequest.h"

#include <unistd.h>

#include <charconv>

#include "platform/net/PercentEscape.h"
#include "platform/store/Paths.h"
#include "share/flickr/FKMultipartBodyFile.h"
#include "share/flickr/FKUtilities.h"
#include "share/flickr/FKXMLMapper.h"

// Runs on the loop its transport runs on. The transport calls back with the
// request still owning it; a delegate may drop the request from inside a
// callback, so nothing here touches members after telling the delegate.

namespace share::flickr {

namespace {

// Builds an error in the request domain: `reason`, when given, goes under the localized failure
// reason key. An underlying error is copied into a shared pointer so the engine's own error
// travels with it.
plat::Error requestError(long code, const char* reason = nullptr, plat::Dictionary info = {},
                         const std::optional<plat::Error>& underlying = std::nullopt) {
  if (reason) info[plat::kLocalizedFailureReasonKey] = plat::Value(reason);
  return plat::Error(kFKFlickrAPIRequestErrorDomain, code, std::move(info),
                     underlying ? std::make_shared<plat::Error>(*underlying) : nullptr);
}

// Returns null both when the key is missing and when its value is not a dictionary, so callers
// test a single pointer.
const plat::Dictionary* childDictionary(const plat::Dictionary& parent, const std::string& key) {
  auto found = parent.find(key);
  return found != parent.end() && found->second.isDictionary() ? &found->second.asDictionary() : nullptr;
}

// A missing attribute and a non-string value both read as empty text, and callers treat empty as
// absent.
std::string attribute(const plat::Dictionary& element, const std::string& key) {
  auto found = element.find(key);
  return found != element.end() && found->second.isString() ? found->second.asString() : std::string();
}

// Accepts only text that is wholly a decimal integer: "105" gives 105, while "", "12a" and " 12"
// give nothing. That makes a reply with a garbled code count as faulty XML.
std::optional<long> serviceCode(const std::string& text) {
  long code = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return code;
}

}  // namespace

// The constructor is private, so every request is owned by a shared pointer before it is handed to
// its own transport as delegate.
std::shared_ptr<FKFlickrAPIRequest> FKFlickrAPIRequest::create(std::shared_ptr<FKFlickrAPIContext> context,
                                                               plat::RunLoop* loop) {
  std::shared_ptr<FKFlickrAPIRequest> request(new FKFlickrAPIRequest(std::move(context), loop));
  request->HTTPRequest_.setDelegate(request);
  return request;
}

FKFlickrAPIRequest::FKFlickrAPIRequest(std::shared_ptr<FKFlickrAPIContext> context, plat::RunLoop* loop)
    : context_(std::move(context)), HTTPRequest_(loop) {}

// Cancelling without a delegate message keeps the transport from calling back into an object being
// destroyed. Any upload body file is removed after that.
FKFlickrAPIRequest::~FKFlickrAPIRequest() {
  HTTPRequest_.cancelWithoutDelegateMessage();
  cleanUpTempFile();
}

// Both the token and the secret must be non-empty. With either one missing, calls fall back to the
// legacy signed query.
bool FKFlickrAPIRequest::hasOAuthTokens() const {
  return !context_->OAuthToken().empty() && !context_->OAuthTokenSecret().empty();
}

// The session tag set here is what `httpRequestDidComplete` reads to send the reply to
// `completeTokenStep`. The content type is cleared because a GET has no body.
bool FKFlickrAPIRequest::fetchOAuthToken(const std::string& endpoint, const FKArguments& arguments,
                                         const char* session) {
  if (HTTPRequest_.isRunning()) return false;
  HTTPRequest_.setSessionInfo(session);
  HTTPRequest_.setContentType("");
  return HTTPRequest_.performMethod("GET", context_->oauthURLFromBaseURL(endpoint, "GET", arguments));
}

bool FKFlickrAPIRequest::fetchOAuthRequestTokenWithCallbackURL(const std::string& callbackURL) {
  return fetchOAuthToken(context_->OAuthRequestTokenEndpoint(), {{"oauth_callback", callbackURL}},
                         kFKFetchOAuthRequestTokenSession);
}

bool FKFlickrAPIRequest::fetchOAuthAccessTokenWithRequestToken(const std::string& requestToken,
                                                               const std::string& verifier) {
  return fetchOAuthToken(context_->OAuthAccessTokenEndpoint(),
                         {{"oauth_token", requestToken}, {"oauth_verifier", verifier}},
                         kFKFetchOAuthAccessTokenSession);
}

// Copies the arguments and adds "method". The URL is either OAuth-signed or the endpoint plus "?"
// and the signed query, and if it fails to parse nothing starts.
bool FKFlickrAPIRequest::callAPIMethodWithGET(const std::string& method, const FKArguments& arguments) {
  if (HTTPRequest_.isRunning()) return false;
  FKArguments all = arguments;
  FKSetArgument(all, "method", method);
  const std::string& endpoint = context_->RESTAPIEndpoint();
  std::optional<plat::Url> url = hasOAuthTokens()
                                     ? context_->oauthURLFromBaseURL(endpoint, "GET", all)
                                     : plat::Url::parse(endpoint + "?" + context_->signedQueryFromArguments(all));
  if (!url) return false;
  // An empty tag routes the reply to `completeCall` rather than to a token step left over from an
  // earlier call.
  HTTPRequest_.setSessionInfo("");
  HTTPRequest_.setContentType("");
  return HTTPRequest_.performMethod("GET", url);
}

// With OAuth tokens, the body is the signed arguments joined as name=value pairs. Names use the
// platform escaping and values use the OAuth set, so "x~y" becomes "x%7Ey". Without tokens the
// body is the signed query.
bool FKFlickrAPIRequest::callAPIMethodWithPOST(const std::string& method, const FKArguments& arguments) {
  if (HTTPRequest_.isRunning()) return false;
  FKArguments all = arguments;
  FKSetArgument(all, "method", method);
  const std::string& endpoint = context_->RESTAPIEndpoint();
  std::string body;
  if (hasOAuthTokens()) {
    for (auto& [name, value] : context_->signedOAuthHTTPQueryArguments(all, endpoint, "POST")) {
      // A separator goes only between pairs, giving "a=1&b=2" with no leading or trailing "&".
      if (!body.empty()) body += '&';
      body += plat::percentEscape(name) + "=" + FKPercentEscapeWithChars(value, kFKOAuthEscapedCharacters);
    }
  } else {
    body = context_->signedQueryFromArguments(all);
  }
  HTTPRequest_.setSessionInfo("");
  HTTPRequest_.setContentType("application/x-www-form-urlencoded");
  return HTTPRequest_.performMethod("POST", plat::Url::parse(endpoint), body);
}

// Picks the signed fields by the kind of token held, and with no token at all returns false before
// any file exists. A fresh UUID is the multipart boundary, and another names the body file, so no
// two uploads share either.
bool FKFlickrAPIRequest::uploadImageStream(const std::shared_ptr<plat::HttpBodySource>& imageStream,
                                           const std::string& suggestedFilename, const std::string& MIMEType,
                                           const FKArguments& arguments) {
  if (HTTPRequest_.isRunning() || !imageStream) return false;
  const std::string& endpoint = context_->uploadEndpoint();
  FKArguments fields;
  if (hasOAuthTokens()) fields = context_->signedOAuthHTTPQueryArguments(arguments, endpoint, "POST");
  else if (!context_->authToken().empty()) fields = context_->signedArgumentComponentsFromArguments(arguments, false);
  else return false;

  std::string boundary = FKNewUUIDString();
  // Removes any file left by an earlier upload before a new name replaces it.
  cleanUpTempFile();
  std::string folder = plat::Paths::shared().temporary();
  if (folder.empty()) return false;
  std::string path = folder + "/" + kFKUploadFilePrefix + FKNewUUIDString();
  auto written = FKWriteMultipartBodyFile(path, fields, boundary,
                                          suggestedFilename.empty() ? FKNewUUIDString() : suggestedFilename, MIMEType,
                                          *imageStream);
  // On failure the writer has already deleted its file. The name is stored only after success, so
  // every later clean-up deletes it.
  if (!written) return false;
  uploadTempFilename_ = path;

  // The file is opened once only to learn its size. A missing or zero length starts nothing. The
  // transport gets a factory that opens a new source from the path each time it is called.
  auto body = plat::HttpBodySource::fromFile(path);
  uint64_t size = body && body->length() ? *body->length() : 0;
  HTTPRequest_.setSessionInfo("");
  HTTPRequest_.setContentType("multipart/form-data; boundary=" + boundary);
  bool started = size > 0 && HTTPRequest_.performMethod(
                                 "POST", plat::Url::parse(endpoint),
                                 [path] { return plat::HttpBodySource::fromFile(path); }, size);
  // If the upload did not start, the file is deleted here, so a false return leaves no file
  // behind.
  if (!started) cleanUpTempFile();
  return started;
}

void FKFlickrAPIRequest::cancel() {
  HTTPRequest_.cancelWithoutDelegateMessage();
  cleanUpTempFile();
}

// Safe to call repeatedly: clearing the name makes later calls do nothing. `sentBytes` treats an
// empty name as "no upload running".
void FKFlickrAPIRequest::cleanUpTempFile() {
  if (uploadTempFilename_.empty()) return;
  ::unlink(uploadTempFilename_.c_str());
  uploadTempFilename_.clear();
}

// Deletes the body file before the delegate hears of the failure.
void FKFlickrAPIRequest::fail(const plat::Error& error) {
  cleanUpTempFile();
  if (auto d = delegate_.lock()) d->didFailWithError(*this, error);
}

// Takes the received bytes from the transport, then dispatches on the tag set when the call
// started.
void FKFlickrAPIRequest::httpRequestDidComplete(FHHTTPRequest& transport) {
  std::string body = transport.getReceivedDataAndDetachFromRequest();
  const std::string& session = transport.sessionInfo();
  if (session == kFKFetchOAuthRequestTokenSession) return completeTokenStep(false, body);
  if (session == kFKFetchOAuthAccessTokenSession) return completeTokenStep(true, body);
  completeCall(body);
}

// Parses the reply as a query. The lookup helper yields null both when parsing failed and when a
// name is missing. A request step needs oauth_token and oauth_token_secret; an access step also
// needs fullname, user_nsid and username. For example, "oauth_token=a&oauth_token_secret=b" on the
// request step reports a and b. Anything else fails with the raw body under "OAuthError".
void FKFlickrAPIRequest::completeTokenStep(bool accessStep, const std::string& body) {
  auto fields = FKParseQueryParameters(body);
  auto field = [&](const char* name) -> const std::string* {
    if (!fields) return nullptr;
    auto found = fields->find(name);
    return found != fields->end() ? &found->second : nullptr;
  };
  const std::string *token = field("oauth_token"), *secret = field("oauth_token_secret");
  if (!accessStep && token && secret) {
    if (auto d = delegate_.lock()) d->didObtainOAuthRequestToken(*this, *token, *secret);
    return;
  }
  const std::string *fullName = field("fullname"), *nsid = field("user_nsid"), *userName = field("username");
  if (accessStep && token && secret && fullName && nsid && userName) {
    if (auto d = delegate_.lock()) d->didObtainOAuthAccessToken(*this, *token, *secret, *fullName, *userName, *nsid);
    return;
  }
  fail(requestError(FKFlickrAPIRequestOAuthError, nullptr, withStatus({{"OAuthError", plat::Value(body)}})));
}

// A reply mapped with an "rsp" element whose "stat" is "ok" goes to the delegate as that element.
// Otherwise the reply must carry an "err" child with a numeric "code". For example, stat="fail"
// with code="98" and a msg gives a service-domain error 98 whose reason is the msg text. A missing
// or non-numeric code gives the faulty-XML error instead.
void FKFlickrAPIRequest::completeCall(const std::string& body) {
  // A reply the mapper refuses (malformed, faulty or too large) reads as one
  // without an error code.
  auto mapped = FKXMLMapper::dictionaryMappedFromXMLData(body);
  const plat::Dictionary* rsp = mapped ? childDictionary(*mapped, "rsp") : nullptr;
  if (rsp && attribute(*rsp, "stat") == "ok") {
    cleanUpTempFile();
    plat::Dictionary response = *rsp;
    if (auto d = delegate_.lock()) d->didCompleteWithResponse(*this, response);
    return;
  }
  const plat::Dictionary* err = rsp ? childDictionary(*rsp, "err") : nullptr;
  std::optional<long> code = err ? serviceCode(attribute(*err, "code")) : std::nullopt;
  if (!code) return fail(requestError(FKFlickrAPIRequestFaultyXMLResponseError, nullptr, withStatus({})));
  plat::Dictionary info = withStatus({});
  std::string message = attribute(*err, "msg");
  if (!message.empty()) info[plat::kLocalizedFailureReasonKey] = plat::Value(message);
  fail(plat::Error(kFKFlickrAPIServiceErrorDomain, *code, std::move(info)));
}

// Zero means no status has arrived. Statuses 200 to 299 add nothing, while 503, for example, adds
// 503 under `kFKHTTPStatusCodeKey`.
plat::Dictionary FKFlickrAPIRequest::withStatus(plat::Dictionary info) const {
  if (statusCode_ != 0 && (statusCode_ < 200 || statusCode_ > 299))
    info[kFKHTTPStatusCodeKey] = plat::Value(int64_t(statusCode_));
  return info;
}

// Stored only for `withStatus` to read when a reply turns out to be an error.
void FKFlickrAPIRequest::didReceiveStatusCode(FHHTTPRequest&, unsigned statusCode, const plat::Url&,
                                              const plat::HttpHeaders&) {
  statusCode_ = statusCode;
}

// Maps each transport error string to a request-domain code and reason. The engine's error, if
// any, is attached as the underlying error in every case, including the unknown one.
void FKFlickrAPIRequest::didFailWithError(FHHTTPRequest& transport, const std::string& error) {
  const std::optional<plat::Error>& engine = transport.engineError();
  if (error == kFHHTTPRequestConnectionLostError)
    fail(requestError(FKFlickrAPIRequestConnectionError, "Network connection error", {}, engine));
  else if (error == kFHHTTPRequestTimeoutError)
    fail(requestError(FKFlickrAPIRequestTimeoutError, "Request timeout", {}, engine));
  else if (error == kFHHTTPRequestRedirectedAwayError)
    fail(requestError(FKFlickrAPIRequestRedirectedAwayError, "Request sent on to another address", {}, engine));
  else
    fail(requestError(FKFlickrAPIRequestUnknownError, "Unknown error", {}, engine));
}

// Progress is forwarded only while an upload's body file exists, so GET and POST calls report
// none.
void FKFlickrAPIRequest::sentBytes(FHHTTPRequest&, uint64_t bytesSent, uint64_t total) {
  if (uploadTempFilename_.empty()) return;
  if (auto d = delegate_.lock()) d->imageUploadSentBytes(*this, bytesSent, total);
}

}  // namespace share::flickr

/*
 * Builds analytics HTTP requests from a URL, method, body and headers, wraps each in a task, and
 * runs it over a platform URL connection whose events a TallyConnectionDelegate passes on to the
 * caller's delegate. From start until finished or cancelTask, a task holds a strong reference to
 * itself, so callers may drop their own. Both of those paths clear that reference under the task
 * mutex and release it after unlocking. Stream options are process-wide and read when a task
 * starts, with certificate-chain validation forced on. Static helpers build and split query
 * strings and assemble URLs.
 */
#include "analytics/TallyHttpAsyncTask.h"

#include "analytics/TallyConnectionDelegate.h"
#include "analytics/TallyUtil.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"

namespace analytics {

namespace {

std::mutex gStreamOptionsMutex;
plat::HttpStreamOptions gStreamOptions;

// The options are copied under the lock, so a concurrent setStreamOptions cannot change them
// mid-read. The forced flag overrides whatever options were installed.
plat::HttpStreamOptions streamOptions() {
  std::lock_guard<std::mutex> lock(gStreamOptionsMutex);
  plat::HttpStreamOptions options = gStreamOptions;
  options.validatesCertificateChain = true;  // reports are never sent to an unverified peer
  return options;
}

}  // namespace

// After the swap, the previous options sit in the by-value parameter, which is what gets returned.
plat::HttpStreamOptions TallyHttpAsyncTask::setStreamOptions(plat::HttpStreamOptions options) {
  std::lock_guard<std::mutex> lock(gStreamOptionsMutex);
  std::swap(gStreamOptions, options);
  return options;
}

std::shared_ptr<TallyHttpAsyncTask> TallyHttpAsyncTask::get(const std::string& url,
                                                            std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate) {
  return sendMethod("GET", url, std::string(), {}, std::move(delegate));
}

std::shared_ptr<TallyHttpAsyncTask> TallyHttpAsyncTask::get(const std::string& url, const HeaderFields& headerFields,
                                                            std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate) {
  return sendMethod("GET", url, std::string(), headerFields, std::move(delegate));
}

std::shared_ptr<TallyHttpAsyncTask> TallyHttpAsyncTask::post(const std::string& url, std::string body,
                                                             std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate) {
  return sendMethod("POST", url, std::move(body), {}, std::move(delegate));
}

std::shared_ptr<TallyHttpAsyncTask> TallyHttpAsyncTask::post(const std::string& url, std::string body,
                                                             const HeaderFields& headerFields,
                                                             std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate) {
  return sendMethod("POST", url, std::move(body), headerFields, std::move(delegate));
}

// Logs the request, then returns null without creating a task when the URL does not parse.
// timeoutSeconds goes to the request unchanged, 20 by default. Without startImmediately the caller
// must call startInRunLoop itself, or the request is never sent.
std::shared_ptr<TallyHttpAsyncTask> TallyHttpAsyncTask::sendMethod(const std::string& method, const std::string& url,
                                                                   std::string body, const HeaderFields& headerFields,
                                                                   std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate,
                                                                   bool startImmediately, int32_t timeoutSeconds) {
  TallyUtil::log(3, "Tally: %@: %@", method, url);
  auto parsed = plat::Url::parse(url);
  if (!parsed) {
    TallyUtil::log(2, "Tally: not an address: [%@]", url);
    return nullptr;
  }
  plat::UrlRequest request(*parsed);
  for (const auto& [name, value] : headerFields) request.headers.set(name, value);
  request.method = method;
  request.body = std::move(body);
  request.timeoutInterval = timeoutSeconds;
  // make_shared is needed because startInRunLoop calls shared_from_this, which requires the task
  // to be owned by a shared_ptr.
  auto task = std::make_shared<TallyHttpAsyncTask>(std::move(request), std::move(delegate));
  if (startImmediately) task->startInRunLoop(plat::RunLoop::main());
  return task;
}

TallyHttpAsyncTask::TallyHttpAsyncTask(plat::UrlRequest request, std::weak_ptr<TallyHttpAsyncTaskDelegate> delegate)
    : request_(std::move(request)), delegate_(std::move(delegate)) {}

TallyHttpAsyncTask::~TallyHttpAsyncTask() = default;

// Returns without effect after cancelTask or an earlier start, so a second call neither opens
// another connection nor restarts one. The connection delegate holds the task only weakly, so the
// connection does not keep the task alive; self_ does that until finished or cancelTask.
void TallyHttpAsyncTask::startInRunLoop(plat::RunLoop& loop) {
  std::shared_ptr<plat::UrlConnection> connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_ || connection_) return;
    auto delegate = std::make_shared<TallyConnectionDelegate>(delegate_, weak_from_this());
    connection_ = plat::UrlConnection::create(request_, delegate, &loop, streamOptions());
    connection = connection_;
    self_ = shared_from_this();
  }
  // The connection is started after the lock is released. A delegate call made from start that
  // reaches finished or cancelTask can then take mutex_ without blocking on this thread's lock.
  connection->start();
}

// Marks the task cancelled even before it starts, so a later startInRunLoop does nothing. The self
// reference is moved into a local and dropped only at scope exit, after the connection is
// cancelled and the lock released, so the task outlives this call's use of its members.
void TallyHttpAsyncTask::cancelTask() {
  std::shared_ptr<plat::UrlConnection> connection;
  std::shared_ptr<TallyHttpAsyncTask> self;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    connection = connection_;
    self = std::move(self_);
  }
  if (connection) connection->cancel();
}

void TallyHttpAsyncTask::finished() {
  std::shared_ptr<TallyHttpAsyncTask> self;
  std::lock_guard<std::mutex> lock(mutex_);
  self = std::move(self_);  // released after the lock, with the last reference perhaps
}

std::string TallyHttpAsyncTask::tag() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tag_;
}

void TallyHttpAsyncTask::setTag(std::string tag) {
  std::lock_guard<std::mutex> lock(mutex_);
  tag_ = std::move(tag);
}

// Keys and values are joined exactly as given: {"a":"1","b":"2"} gives "a=1&b=2", and an empty map
// gives an empty string.
std::string TallyHttpAsyncTask::queryDictionaryToString(const std::map<std::string, std::string>& query) {
  std::string text;
  for (const auto& [key, value] : query) {
    if (!text.empty()) text += '&';
    text += key + "=" + value;
  }
  return text;
}

// Splits on '&', then on the first '='. "a=1&b" gives {a:"1", b:""}, "a=1=2" keeps only "1", and a
// repeated key keeps its last value. Because the loop bound is <=, an empty string or a trailing
// '&' yields an entry with an empty key.
std::map<std::string, std::string> TallyHttpAsyncTask::stringToQueryDictionary(const std::string& query) {
  std::map<std::string, std::string> pairs;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    std::string part = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t eq = part.find('=');
    if (eq == std::string::npos) pairs[part] = "";
    else {
      size_t next = part.find('=', eq + 1);
      pairs[part.substr(0, eq)] = part.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pairs;
}

std::string TallyHttpAsyncTask::urlWithProtocol(const std::string& protocol, const std::string& host, int port,
                                                const std::string& path, const std::string& query) {
  std::string url = (protocol.empty() ? std::string("http") : protocol) + "://" + host;
  if (port != 0 && port != 80) url += ":" + std::to_string(port);
  if (!path.empty()) url += "/" + path;
  if (!query.empty()) url += "?" + query;
  return url;
}

}  // namespace analytics

/*
 * Runs one HTTP or HTTPS load on its own detached thread and reports its progress to a delegate
 * through a run loop. `start` arms the loop-clock deadline, registers the connection as running
 * and starts a thread that runs `run`. `run` calls `exchange` once per hop until a hop ends the
 * load, or until a redirect or a credential retry supplies the next request. Delegate calls are
 * posted with `post`, which drops tasks after `leaveLoop`; questions block the worker on `cv_`
 * under `mutex_` until the loop answers or `halt` sets `cancelled_`. Once a finish, failure,
 * timeout or cancel task has taken `delegate_`, later tasks find it empty.
 */
#include "platform/net/UrlConnection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/NetworkActivity.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadStartHooks.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/UrlRedirectRule.h"
#include "platform/net/detail/RunningConnections.h"

// The worker thread owns the engine stream and a strong reference to the
// connection until the exchange ends. Questions to the delegate (redirects,
// challenges) are posted to the run loop and the worker waits for the answer
// on a condition variable that `cancel()` also wakes.

namespace plat {

void UrlConnectionDelegate::didReceiveAuthenticationChallenge(UrlConnection& connection,
                                                              const UrlAuthenticationChallenge&) {
  // Going on without a credential by default means an unanswered challenge never leaves the worker
  // waiting.
  connection.continueWithoutCredential();
}

namespace {

long urlCodeFor(const Error& e) {
  if (e.domain() == kHttpStreamErrorDomain) {
    switch (static_cast<HttpStreamError>(e.code())) {
      case HttpStreamError::HostNotFound: return UrlErrorCannotFindHost;
      case HttpStreamError::ConnectionLost: return UrlErrorNetworkConnectionLost;
      case HttpStreamError::BadResponse: return UrlErrorBadServerResponse;
      case HttpStreamError::TimedOut: return UrlErrorTimedOut;
      case HttpStreamError::ProxyRefused:
      case HttpStreamError::ProxySettingUnusable: return UrlErrorCannotConnectToHost;
      case HttpStreamError::BodyReadFailed: return UrlErrorUnknown;
    }
  }
  if (e.domain() == kOSStatusErrorDomain)
    return e.code() == kTlsCertificateNotTrusted ? UrlErrorServerCertificateUntrusted : UrlErrorSecureConnectionFailed;
  if (e.domain() == kPOSIXErrorDomain) return UrlErrorCannotConnectToHost;
  return UrlErrorUnknown;
}

}  // namespace

std::shared_ptr<UrlConnection> UrlConnection::create(UrlRequest request, std::shared_ptr<UrlConnectionDelegate> delegate,
                                                     RunLoop* loop, HttpStreamOptions options) {
  // A null loop means the main run loop. The object is only made inside a `shared_ptr`, because
  // `start` and the posted tasks rely on `shared_from_this` and `weak_from_this`.
  return std::shared_ptr<UrlConnection>(
      new UrlConnection(std::move(request), std::move(delegate), loop ? *loop : RunLoop::main(), std::move(options)));
}

UrlConnection::UrlConnection(UrlRequest request, std::shared_ptr<UrlConnectionDelegate> delegate, RunLoop& loop,
                             HttpStreamOptions options)
    : original_(std::move(request)), loop_(loop), options_(std::move(options)), delegate_(std::move(delegate)),
      current_(original_) {}

UrlConnection::~UrlConnection() = default;

void UrlConnection::start() {
  // `started_` makes a second start do nothing, and a connection cancelled before start never gets
  // a thread.
  if (started_.exchange(true) || cancelled_) return;
  // The deadline is a timer on the loop, so it runs on the loop's clock; it
  // holds the connection weakly and is stopped when the exchange ends.
  if (original_.deadline > 0) {
    // The timer is made from a posted task, so it is created and stopped only on the loop's
    // thread. A connection cancelled or already ended (no delegate) by then schedules nothing.
    post([weak = weak_from_this(), seconds = original_.deadline] {
      auto self = weak.lock();
      if (!self || self->cancelled_ || !self->delegate_) return;
      self->deadlineTimer_ = self->loop_.scheduleTimer(seconds, false, [weak](Timer&) {
        if (auto connection = weak.lock()) connection->expire();
      });
    });
  }
  // The work counts as network activity from here until its thread ends.
  NetworkActivity::shared().begin();
  // The ticket lets `cancelAllAndWait` find this connection and wait for its thread to leave.
  const uint64_t ticket = detail::RunningConnections::shared().enter(weak_from_this());
  // The thread lets go of the connection (and so of its delegate) before it
  // says it has ended, so nothing of it runs once the program stops waiting.
  plat::ThreadStartHooks::start([self = shared_from_this(), ticket]() mutable {
    self->run();
    self.reset();
    NetworkActivity::shared().end();
    detail::RunningConnections::shared().leave(ticket);
  }).detach();
}

bool UrlConnection::cancelAllAndWait(double seconds) {
  // Cancels each registered connection, then returns what `waitUntilNoneRuns` reports after
  // waiting up to `seconds`.
  for (auto& c : detail::RunningConnections::shared().running()) c->cancel();
  return detail::RunningConnections::shared().waitUntilNoneRuns(seconds);
}

void UrlConnection::post(std::function<void()> task) {
  // Holding `loopMutex_` means no task is posted once `leaveLoop` has set `loopLeft_`; from then
  // on, tasks are dropped.
  std::lock_guard<std::mutex> lock(loopMutex_);
  if (!loopLeft_) loop_.post(std::move(task));
}

void UrlConnection::leaveLoop() {
  {
    std::lock_guard<std::mutex> lock(loopMutex_);
    loopLeft_ = true;
  }
  (void)halt();
}

void UrlConnection::cancel() {
  // Only the first halt posts the release, which stops the deadline timer and drops the delegate
  // so no later task calls it.
  if (!halt()) return;
  post([self = shared_from_this()] {
    self->endDeadline();
    self->delegate_.reset();
  });
}

bool UrlConnection::halt() {
  // True only for the call that sets `cancelled_` first. The stream is cancelled under `mutex_`,
  // the same lock `exchange` holds while setting and clearing `stream_`, so a stream whose frame
  // is gone is never touched. The notify wakes `ask`, `waitForAnswer` and the wait in
  // `deliverData`.
  if (cancelled_.exchange(true)) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_) stream_->cancel();
  }
  cv_.notify_all();
  return true;
}

void UrlConnection::endDeadline() {
  // Touched only on the loop's thread.
  if (deadlineTimer_) deadlineTimer_->invalidate();
  deadlineTimer_.reset();
}

void UrlConnection::expire() {
  deadlineTimer_.reset();
  // Runs on the loop when the timer fires. The copy keeps the delegate alive through
  // `didFailWithError` after `delegate_` is cleared. A load already cancelled or ended reports
  // nothing, and `halt` stops the worker so later tasks skip.
  auto delegate = delegate_;
  if (cancelled_ || !delegate || !halt()) return;
  delegate_.reset();
  delegate->didFailWithError(*this, makeError(UrlErrorTimedOut, "The request timed out.", nullptr));
}

UrlRequest UrlConnection::currentRequest() const {
  // Copied under the lock, because the worker replaces `current_` on each hop.
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

void UrlConnection::useCredential(const std::string& user, const std::string& password) {
  std::lock_guard<std::mutex> lock(mutex_);
  credential_ = {user, password, ""};
  // `exchange` resets `answer_` to None just before delivering each challenge, so an answer given
  // earlier is overwritten.
  answer_ = Answer::Credential;
  cv_.notify_all();
}

void UrlConnection::continueWithoutCredential() {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = Answer::WithoutCredential;
  cv_.notify_all();
}

void UrlConnection::cancelChallenge() {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = Answer::Cancel;
  cv_.notify_all();
}

template <typename Fn>
void UrlConnection::deliver(Fn fn) {
  // The call is skipped if, by the time the loop runs it, the load was cancelled or the delegate
  // is gone. The capture keeps the connection alive until the loop runs or drops the task.
  post([self = shared_from_this(), fn = std::move(fn)]() mutable {
    auto delegate = self->delegate_;  // kept alive through the call
    if (self->cancelled_ || !delegate) return;
    fn(*delegate, *self);
  });
}

template <typename T, typename Fn>
std::optional<T> UrlConnection::ask(Fn fn) {
  struct Slot {
    std::optional<T> value;
    bool done = false;
  };
  // The slot is shared so the loop task can still write to it after the worker has returned on
  // cancel.
  auto slot = std::make_shared<Slot>();
  post([self = shared_from_this(), slot, fn = std::move(fn)]() mutable {
    auto delegate = self->delegate_;
    std::optional<T> value;
    // With no delegate, an empty value is stored, and the worker ends the hop without any report.
    if (!self->cancelled_ && delegate) value = fn(*delegate, *self);
    std::lock_guard<std::mutex> lock(self->mutex_);
    slot->value = std::move(value);
    slot->done = true;
    self->cv_.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [&] { return slot->done || cancelled_; });
  // A cancel wins even when an answer has already arrived.
  if (cancelled_) return std::nullopt;
  return std::move(slot->value);
}

UrlConnection::Answer UrlConnection::waitForAnswer() {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait(lock, [&] { return answer_ != Answer::None || cancelled_; });
  // Yields None only on cancel, even if an answer was set.
  return cancelled_ ? Answer::None : answer_;
}

Error UrlConnection::makeError(long code, const std::string& description, const Error* underlying) const {
  // The failing URL is that of the current hop, read under `mutex_` through `currentRequest`.
  Dictionary info{{kLocalizedDescriptionKey, Value(description)},
                  {"NSErrorFailingURLStringKey", Value(currentRequest().url.absoluteString())}};
  return Error(kUrlErrorDomain, code, std::move(info), underlying ? std::make_shared<Error>(*underlying) : nullptr);
}

void UrlConnection::fail(long code, const std::string& description, const Error* underlying) {
  // The error is built on the worker, where `current_` names the failing hop. Moving `delegate_`
  // out leaves nothing for a later finish or fail task to call.
  post([self = shared_from_this(), error = makeError(code, description, underlying)] {
    self->endDeadline();
    auto delegate = std::move(self->delegate_);
    if (!self->cancelled_ && delegate) delegate->didFailWithError(*self, error);
  });
}

void UrlConnection::deliverData(std::string chunk) {
  const uint64_t size = chunk.size();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The worker blocks while `kMaxUndeliveredBytes` or more are posted but not yet delivered, so
    // a slow loop bounds the memory held. The check comes before the add, so one chunk may take
    // the total past the limit.
    cv_.wait(lock, [&] { return undelivered_ < kMaxUndeliveredBytes || cancelled_; });
    if (cancelled_) return;
    undelivered_ += size;
  }
  // Given back when the task has run, or has been dropped with its loop.
  std::shared_ptr<void> credit(nullptr, [self = shared_from_this(), size](void*) {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->undelivered_ -= size;
    self->cv_.notify_all();
  });
  deliver([credit, chunk = std::move(chunk)](UrlConnectionDelegate& d, UrlConnection& c) { d.didReceiveData(c, chunk); });
}

void UrlConnection::finish() {
  post([self = shared_from_this()] {
    self->endDeadline();
    auto delegate = std::move(self->delegate_);
    if (!self->cancelled_ && delegate) delegate->didFinishLoading(*self);
  });
}

void UrlConnection::run() {
  // `began_` marks the start of the whole load, so the real-time deadlines in `exchange` count
  // across redirects and retries.
  began_ = std::chrono::steady_clock::now();
  UrlRequest request = original_;
  int redirects = 0, authFailures = 0;
  for (;;) {
    std::optional<UrlRequest> next;
    // A hop ends the load by returning false, or true without a next request; the redirect and
    // failure counts carry over between hops.
    if (!exchange(request, next, redirects, authFailures) || !next) return;
    request = std::move(*next);
  }
}

bool UrlConnection::exchange(UrlRequest& request, std::optional<UrlRequest>& next, int& redirects,
                             int& authFailures) {
  if (cancelled_) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before any failure, so every error names this hop's URL.
    current_ = request;
  }
  // Checked on every hop, the first one included.
  if (request.url.scheme() != "http" && request.url.scheme() != "https") {
    fail(UrlErrorBadUrl, "unsupported URL");
    return false;
  }
  HttpRequestMessage message;
  message.method = request.method;
  message.url = request.url;
  message.headers = request.headers;
  std::shared_ptr<HttpBodySource> body;
  // A body stream factory wins over the body bytes and is also handed to the engine as
  // `options.bodyAgain`.
  if (request.bodyStream) body = request.bodyStream();
  else if (!request.body.empty())
    body = HttpBodySource::fromData(std::vector<uint8_t>(request.body.begin(), request.body.end()));
  // -1 when there is no body or its length is unknown.
  int64_t expected = body && body->length() ? static_cast<int64_t>(*body->length()) : -1;
  HttpStreamOptions options = options_;
  if (request.bodyStream) options.bodyAgain = request.bodyStream;
  options.inactivityTimeout = request.timeoutInterval;  // real time, whatever the loop's clock
  // The deadline counts on the loop's clock (the timer of start()) and in
  // real time here, whichever passes first: a loop whose clock stands still
  // must not let a trickling peer hold the load for ever. Later hops get
  // what is left of it; the caller's options may make it shorter still.
  for (const double limit : {original_.deadline, options_.deadline}) {
    // With a 30 s deadline and 12 s already spent, 18 s are left. A deadline already passed still
    // leaves 1 ms rather than none, so the hop ends at once by timeout.
    if (limit <= 0) continue;
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    const double left = std::max(limit - spent, 0.001);
    options.deadline = options.deadline > 0 ? std::min(options.deadline, left) : left;
  }

  HttpClientStream stream(message, body, options);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checking under the lock closes the gap with `halt`: a cancel that came before `stream_` was
    // set is seen here.
    if (cancelled_) return false;
    stream_ = &stream;
  }
  // Clears `stream_` on every return path before the stream's frame ends.
  struct Release {
    UrlConnection* c;
    ~Release() {
      std::lock_guard<std::mutex> lock(c->mutex_);
      c->stream_ = nullptr;
    }
  } release{this};

  if (!stream.open()) {
    // An open failure after a cancel reports nothing.
    if (!cancelled_) fail(urlCodeFor(stream.error()), stream.error().localizedDescription(), &stream.error());
    return false;
  }
  uint64_t lastWritten = 0;
  for (;;) {
    if (cancelled_) return false;
    bool headers = false, ended = false, errored = false;
    std::string chunk;
    stream.pump(0.25, [&](HttpClientStream::Event e) {
      switch (e) {
        case HttpClientStream::Event::HeadersComplete: headers = true; break;
        case HttpClientStream::Event::HasBytes: {
          uint8_t buffer[16384];
          while (size_t n = stream.read(buffer, sizeof buffer)) chunk.append(reinterpret_cast<char*>(buffer), n);
          break;
        }
        case HttpClientStream::Event::End: ended = true; break;
        case HttpClientStream::Event::Error: errored = true; break;
      }
    });
    if (cancelled_) return false;
    // Written 16384 and then 40000 gives reports with deltas 16384 and 23616, the second with a
    // total of 40000.
    if (uint64_t written = stream.bytesWritten(); written > lastWritten) {
      auto delta = static_cast<int64_t>(written - lastWritten), total = static_cast<int64_t>(written);
      deliver([delta, total, expected](UrlConnectionDelegate& d, UrlConnection& c) {
        d.didSendBodyData(c, delta, total, expected);
      });
      lastWritten = written;
    }
    if (headers) {
      UrlResponse response;
      response.url = request.url;
      response.statusCode = stream.response().statusCode();
      response.headers = stream.response().headers();
      if (auto length = response.headers.value("Content-Length")) {
        try {
          // A Content-Length that does not start with a number leaves `expectedContentLength`
          // unset.
          response.expectedContentLength = std::stoll(*length);
        } catch (...) {
        }
      }
      auto location = response.headers.value("Location");
      // If `resolve` refuses the Location, no redirect is followed and the response goes to the
      // delegate as it is.
      std::optional<Url> target = location ? request.url.resolve(*location) : std::nullopt;
      if (UrlRedirectRule::follows(response.statusCode) && target) {
        // With `kMaxRedirects` at N, redirect N+1 fails the load.
        if (++redirects > UrlRedirectRule::kMaxRedirects) {
          fail(UrlErrorHttpTooManyRedirects, "too many HTTP redirects");
          return false;
        }
        UrlRequest redirected = UrlRedirectRule::proposed(request, response.statusCode, *target);
        // Captured by value: a cancel lets this thread leave while the loop may
        // still be running the question.
        auto answer = ask<std::optional<UrlRequest>>([redirected, response](UrlConnectionDelegate& d, UrlConnection& c) {
          return d.willSendRequest(c, redirected, &response);
        });
        // An empty outer value means cancelled or no delegate, and the load ends silently. An
        // empty inner value means the delegate declined, and the redirect response falls through
        // to `didReceiveResponse`.
        if (!answer) return false;
        if (*answer) {
          // Asked of what the delegate answers, so no delegate can put back
          // what the rule holds back.
          if (!UrlRedirectRule::allows(original_, request, **answer)) {
            fail(UrlErrorRedirectToOtherOrigin, "the server sent the request on to another address");
            return false;
          }
          next = std::move(**answer);
          return true;
        }
      } else if (response.statusCode == 401) {
        // Only the origin's challenge reaches here: the engine answers its
        // proxy's, and a 407 from inside a tunnel is the origin's answer.
        if (auto auth = HttpAuthentication::fromResponse(response.headers, false)) {
          UrlAuthenticationChallenge challenge{{request.url.hostName(), request.url.port(), auth->realm(), auth->scheme()},
                                               authFailures, response};
          {
            std::lock_guard<std::mutex> lock(mutex_);
            // Reset before delivery, so the wait sees only this challenge's answer.
            answer_ = Answer::None;
          }
          deliver([challenge](UrlConnectionDelegate& d, UrlConnection& c) {
            d.didReceiveAuthenticationChallenge(c, challenge);
          });
          Answer answer = waitForAnswer();
          if (answer == Answer::None) return false;
          if (answer == Answer::Cancel) {
            fail(UrlErrorUserCancelledAuthentication, "authentication cancelled");
            return false;
          }
          if (answer == Answer::Credential) {
            HttpCredentials credential;
            {
              std::lock_guard<std::mutex> lock(mutex_);
              credential = credential_;
            }
            UrlRequest retry = request;
            // If `apply` fails, or the answer was to go on without a credential, the 401 itself is
            // delivered below. `authFailures` tells the next challenge how many tries came before.
            if (auth->apply(retry.headers, retry.method, retry.url.requestTarget(), credential)) {
              ++authFailures;
              next = std::move(retry);
              return true;
            }
          }
        }
      }
      // Reached for each response not turned into a redirect or a retry.
      deliver([response](UrlConnectionDelegate& d, UrlConnection& c) { d.didReceiveResponse(c, response); });
    }
    if (!chunk.empty()) deliverData(std::move(chunk));
    // Bytes read in the same turn are posted before the error or the finish.
    if (errored) {
      fail(urlCodeFor(stream.error()), stream.error().localizedDescription(), &stream.error());
      return false;
    }
    if (ended) {
      // Returning false ends `run`: the load is complete.
      finish();
      return false;
    }
  }
}

}  // namespace plat

#pragma once
// An asynchronous URL load over the HTTP engine, delivering its events to a
// delegate on a given run loop: redirects (each one offered to the delegate,
// which may refuse it; what one may carry to another origin is decided by
// `UrlRedirectRule`), authentication challenges, the response, data,
// upload progress, then exactly one of finish or fail. The exchange runs on
// a thread of its own; nothing blocks the run loop. `cancel()` may be called
// from any thread: after it the delegate hears nothing more.
//
// The delegate is held until the connection finishes, fails or is cancelled.
// The run loop must outlive the load, or its owner leave it (`leaveLoop`)
// before letting it go: a cancel alone does not keep the program's end, on
// another thread, from cancelling the load again.
// Errors are in `kUrlErrorDomain`; the engine's error is the underlying one.
//
// Memory stays bounded whatever the peer sends: the thread stops reading
// while more than `kMaxUndeliveredBytes` wait on the loop, and callers keep
// the body in a `UrlReplyBody`, which holds at most `kDefaultReplyLimit`
// unless told otherwise. Time limits are the request's (UrlRequest.h); one
// that passes fails the load with `UrlErrorTimedOut`.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/HttpAuthentication.h"
#include "platform/net/HttpClientStream.h"
#include "platform/net/UrlConnectionDelegate.h"

namespace plat {

class RunLoop;
class Timer;

inline constexpr const char* kUrlErrorDomain = "NSURLErrorDomain";
enum UrlErrorCode : long {
  UrlErrorUnknown = -1,
  UrlErrorCancelled = -999,
  UrlErrorBadUrl = -1000,
  UrlErrorTimedOut = -1001,
  UrlErrorCannotFindHost = -1003,
  UrlErrorCannotConnectToHost = -1004,
  UrlErrorNetworkConnectionLost = -1005,
  UrlErrorHttpTooManyRedirects = -1007,
  // A redirect to another origin of a request that carried a body or a
  // credential (see UrlRedirectRule.h).
  UrlErrorRedirectToOtherOrigin = -1030,
  UrlErrorBadServerResponse = -1011,
  UrlErrorUserCancelledAuthentication = -1012,
  UrlErrorDataLengthExceedsMaximum = -1103,
  UrlErrorSecureConnectionFailed = -1200,
  UrlErrorServerCertificateUntrusted = -1202,
  UrlErrorCannotCreateFile = -3000,
  UrlErrorCannotWriteToFile = -3003,
};

class UrlConnection : public std::enable_shared_from_this<UrlConnection> {
 public:
  // What a reply body kept in memory may grow to unless its owner says
  // otherwise: far above any answer a service gives to an API call.
  static constexpr uint64_t kDefaultReplyLimit = uint64_t(8) << 20;
  // Bytes read but not yet handed to the delegate before reading pauses.
  static constexpr uint64_t kMaxUndeliveredBytes = uint64_t(1) << 20;

  // Events go to `loop` (the main loop when null). Call `start()`.
  static std::shared_ptr<UrlConnection> create(UrlRequest request, std::shared_ptr<UrlConnectionDelegate> delegate,
                                               RunLoop* loop = nullptr, HttpStreamOptions options = {});
  ~UrlConnection();

  void start();
  // Any thread.
  void cancel();
  bool isCancelled() const { return cancelled_.load(); }

  // Any thread. Ends the load as `cancel()` does, and once it returns
  // nothing more is posted to the connection's loop (a cancel or an event
  // being posted meanwhile is waited for): for an owner that lets its own
  // loop go while the connection's thread may still run, as a load run to
  // its end on a loop of its own does.
  void leaveLoop();

  // Before the program ends: cancels every connection still running and
  // waits, at most `seconds` of real time, until their threads have ended
  // (a thread in a name look-up or a connect ends when that returns). True
  // when none is left. Main thread, with the run loops still there.
  static bool cancelAllAndWait(double seconds);

  const UrlRequest& originalRequest() const { return original_; }
  // The request being sent (after redirects). Run-loop thread.
  UrlRequest currentRequest() const;

  // Answers to a challenge, from the delegate (any thread, at any time).
  void useCredential(const std::string& user, const std::string& password);
  void continueWithoutCredential();
  void cancelChallenge();

 private:
  UrlConnection(UrlRequest request, std::shared_ptr<UrlConnectionDelegate> delegate, RunLoop& loop,
                HttpStreamOptions options);
  enum class Answer : uint8_t { None, Credential, WithoutCredential, Cancel };
  struct Attempt;

  void run();
  // One exchange; sets `next` when it must be resent (redirect or credential).
  bool exchange(UrlRequest& request, std::optional<UrlRequest>& next, int& redirects, int& authFailures);
  // Posts `task` to the loop unless its owner has left it.
  void post(std::function<void()> task);
  template <typename Fn>
  void deliver(Fn fn);
  // Runs `fn` on the loop and waits for its answer; nothing when cancelled.
  template <typename T, typename Fn>
  std::optional<T> ask(Fn fn);
  Answer waitForAnswer();
  void fail(long code, const std::string& description, const Error* underlying = nullptr);
  Error makeError(long code, const std::string& description, const Error* underlying) const;
  void finish();
  // Ends the worker's exchange without a word to the delegate; false when it
  // had already ended so. Any thread.
  bool halt();
  void endDeadline();  // loop thread
  // Loop thread: the deadline passed; fails the exchange unless it ended.
  void expire();
  // Hands a body chunk to the loop; waits first while too much is pending.
  void deliverData(std::string chunk);

  UrlRequest original_;
  RunLoop& loop_;
  HttpStreamOptions options_;
  std::shared_ptr<UrlConnectionDelegate> delegate_;  // released at the end; loop thread only
  std::atomic<bool> cancelled_{false}, started_{false};
  std::mutex loopMutex_;
  bool loopLeft_ = false;  // under loopMutex_
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  HttpClientStream* stream_ = nullptr;  // under mutex_, for cancel()
  UrlRequest current_;
  Answer answer_ = Answer::None;
  HttpCredentials credential_;
  uint64_t undelivered_ = 0;             // under mutex_
  std::shared_ptr<Timer> deadlineTimer_;  // loop thread only
  std::chrono::steady_clock::time_point began_;  // worker thread only: the load's start in real time
};

}  // namespace plat

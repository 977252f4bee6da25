#include "share/httpop/detail/NetworkThread.h"

#include <pthread.h>

#include <future>
#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadStartHooks.h"

namespace httpop::detail {

plat::RunLoop& NetworkThread::runLoop() {
  // Never destroyed: the thread runs its loop until the process ends.
  static plat::RunLoop* loop = [] {
    auto* l = new plat::RunLoop(plat::SystemClock::shared());
    std::promise<void> running;
    auto started = running.get_future();
    plat::ThreadStartHooks::start([l, &running] {
      pthread_setname_np(pthread_self(), "HTHTTP");
      // The loop belongs to the thread that drives it; post a first task so
      // the caller waits until `isCurrentThread` answers for this thread.
      l->post([&running] { running.set_value(); });
      for (;;) l->run();
    }).detach();
    started.wait();
    return l;
  }();
  return *loop;
}

bool NetworkThread::isCurrent() { return runLoop().isCurrentThread(); }

void NetworkThread::performAndWait(const std::function<void()>& fn) {
  if (isCurrent()) {
    fn();
    return;
  }
  std::promise<void> done;
  auto future = done.get_future();
  runLoop().post([&] {
    try {
      fn();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  future.get();
}

}  // namespace httpop::detail

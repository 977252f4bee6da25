/*
 * Keeps one process-wide list of hooks and counts, per thread, how many of them that thread has
 * run; catching up runs the part of the list past that count, so a thread runs each hook at most
 * once, in the order added.
 */
#include "platform/core/ThreadStartHooks.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace plat {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<ThreadStartHooks::Hook> hooks;
  std::atomic<std::size_t> count{0};
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every thread, even at exit
  return *r;
}

thread_local std::size_t tDone = 0;

}  // namespace

void ThreadStartHooks::add(Hook hook) {
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.hooks.push_back(std::move(hook));
    r.count.store(r.hooks.size(), std::memory_order_release);
  }
  runPending();
}

void ThreadStartHooks::runPending() {
  Registry& r = registry();
  // The count only grows, so when it equals this thread's mark nothing is new and no lock is
  // taken.
  if (r.count.load(std::memory_order_acquire) == tDone) return;
  std::vector<Hook> pending;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    pending.assign(r.hooks.begin() + static_cast<std::ptrdiff_t>(tDone), r.hooks.end());
    tDone = r.hooks.size();
  }
  // They run outside the lock, so a hook may itself call add.
  for (const Hook& hook : pending) hook();
}

std::thread ThreadStartHooks::start(std::function<void()> body) {
  return std::thread([body = std::move(body)] {
    runPending();
    body();
  });
}

}  // namespace plat

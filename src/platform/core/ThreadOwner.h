#pragma once
// The thread an object belongs to, and the debug check that it is used there.
// A run loop's owner is the thread that drives it (it moves when another
// thread starts running the loop); timers and the objects that post to a
// loop belong to that loop's owner; views and layers to the main loop's.
//
// `VX_ASSERT_OWNER` checks only in debug builds: in release builds the
// condition is not even evaluated, so the checks cost nothing there.

#include <atomic>
#include <thread>

#include "platform/core/Assert.h"

namespace plat {

class ThreadOwner {
 public:
  ThreadOwner() : id_(std::this_thread::get_id()) {}
  explicit ThreadOwner(std::thread::id id) : id_(id) {}
  ThreadOwner(const ThreadOwner&) = delete;
  ThreadOwner& operator=(const ThreadOwner&) = delete;

  // The calling thread becomes the owner. Any thread.
  void adopt() { id_.store(std::this_thread::get_id(), std::memory_order_relaxed); }
  // Whether the calling thread is the owner. Any thread.
  bool isCurrent() const { return id_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

 private:
  std::atomic<std::thread::id> id_;
};

// Whether the calling thread drives the process's main run loop, the thread
// of screens, views and layers.
bool isMainLoopThread();

}  // namespace plat

#ifndef NDEBUG
#define VX_ASSERT_OWNER(onOwner, message) VX_ASSERT(onOwner, message)
#else
#define VX_ASSERT_OWNER(onOwner, message) ((void)0)
#endif

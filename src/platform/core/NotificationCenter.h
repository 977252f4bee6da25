#pragma once
// Named notifications with a sender and user info. Observers are called on
// the posting thread, in the order they were added.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace plat {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, compared by identity
  Dictionary userInfo;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;
  using Token = uint64_t;

  static NotificationCenter& defaultCenter();

  // An empty name observes every name; a null object every sender.
  Token addObserver(const std::string& name, const void* object, Handler handler);
  void removeObserver(Token token);
  void post(const std::string& name, const void* object = nullptr, Dictionary userInfo = {});

 private:
  struct Entry {
    Token token;
    std::string name;
    const void* object;
    std::shared_ptr<Handler> handler;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
  Token next_ = 1;
};

// Removes its observer when destroyed.
class ObserverHandle {
 public:
  ObserverHandle() = default;
  ObserverHandle(NotificationCenter& c, NotificationCenter::Token t) : center_(&c), token_(t) {}
  ObserverHandle(ObserverHandle&& o) noexcept : center_(o.center_), token_(o.token_) { o.center_ = nullptr; }
  ObserverHandle& operator=(ObserverHandle&& o) noexcept {
    if (this != &o) {
      reset();
      center_ = o.center_;
      token_ = o.token_;
      o.center_ = nullptr;
    }
    return *this;
  }
  ~ObserverHandle() { reset(); }
  void reset() {
    if (center_) center_->removeObserver(token_);
    center_ = nullptr;
  }

 private:
  NotificationCenter* center_ = nullptr;
  NotificationCenter::Token token_ = 0;
};

}  // namespace plat

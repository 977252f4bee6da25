#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <memory>

namespace plat {

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: observers held by other static objects (the
  // application and its screens) are removed during exit, after a function
  // static would already be gone.
  static NotificationCenter* center = new NotificationCenter;
  return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* object,
                                                          Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  Token t = next_++;
  entries_.push_back(Entry{t, name, object, std::make_shared<Handler>(std::move(handler))});
  return t;
}

void NotificationCenter::removeObserver(Token token) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; }),
                 entries_.end());
}

void NotificationCenter::post(const std::string& name, const void* object, Dictionary userInfo) {
  std::vector<std::pair<Token, std::shared_ptr<Handler>>> matching;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& e : entries_)
      if ((e.name.empty() || e.name == name) && (!e.object || e.object == object))
        matching.emplace_back(e.token, e.handler);
  }
  Notification n{name, object, std::move(userInfo)};
  for (auto& entry : matching) {
    // An observer removed by an earlier handler of this post is skipped.
    // (A plain pair, not a structured binding: clang cannot capture those.)
    const Token token = entry.first;
    const auto& handler = entry.second;
    bool still;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      still = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; });
    }
    if (still) (*handler)(n);
  }
}

}  // namespace plat

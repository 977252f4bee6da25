/*
 * Keeps the list of running workers in a map from ticket to weak connection, all behind one mutex.
 * enter hands out increasing tickets, and leave erases one and wakes every waiter on `ended_`.
 * running locks each connection still alive. waitUntilNoneRuns sleeps on the condition variable
 * until the map is empty.
 */
#include "platform/net/detail/RunningConnections.h"

#include <chrono>

namespace plat::detail {

RunningConnections& RunningConnections::shared() {
  static auto* list = new RunningConnections;
  return *list;
}

uint64_t RunningConnections::enter(std::weak_ptr<UrlConnection> connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Pre-increment, so the first ticket is 1 and no ticket repeats within a run.
  const uint64_t ticket = ++nextTicket_;
  workers_.emplace(ticket, std::move(connection));
  return ticket;
}

void RunningConnections::leave(uint64_t ticket) {
  std::lock_guard<std::mutex> lock(mutex_);
  workers_.erase(ticket);
  ended_.notify_all();
}

std::vector<std::shared_ptr<UrlConnection>> RunningConnections::running() const {
  std::vector<std::shared_ptr<UrlConnection>> out;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [ticket, weak] : workers_)
    if (auto connection = weak.lock()) out.push_back(std::move(connection));
  return out;
}

bool RunningConnections::waitUntilNoneRuns(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return ended_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return workers_.empty(); });
}

}  // namespace plat::detail

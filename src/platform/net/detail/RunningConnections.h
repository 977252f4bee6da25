#pragma once
// The connections whose worker threads still run, so the program can stop
// them and wait before it ends. Each entry is keyed by a number of its own,
// never by the connection's address: a worker lets go of its connection
// before it leaves the list, and by then the address may already belong to
// a connection started since, which must still be waited for.
// Thread-safe; the shared list is never destroyed (a worker may end while
// the exit handlers run).

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {
class UrlConnection;
}

namespace plat::detail {

class RunningConnections {
 public:
  static RunningConnections& shared();

  // A worker starts; the answer is its ticket.
  uint64_t enter(std::weak_ptr<UrlConnection> connection);
  // The worker of `ticket` has ended.
  void leave(uint64_t ticket);
  // The connections still there whose workers run.
  std::vector<std::shared_ptr<UrlConnection>> running() const;
  // Waits at most `seconds` of real time until no worker runs; true then.
  bool waitUntilNoneRuns(double seconds);

 private:
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  uint64_t nextTicket_ = 0;
  std::map<uint64_t, std::weak_ptr<UrlConnection>> workers_;
};

}  // namespace plat::detail

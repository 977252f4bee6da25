/*
 * Steps registered against a stage run once, in the stages StopWork, EndThreads and Store in turn,
 * and within a stage in the order they were added. Checks registered alongside are asked
 * afterwards which work still runs. Steps and checks share a State keyed by one rising id; each
 * Registration holds a weak handle on it plus its id, so dropping the handle withdraws its entry,
 * and a handle outliving the order does nothing. request records the first signal and calls the
 * wake handler, which setWakeHandler replays for a request made earlier.
 */
#include "platform/core/ShutdownOrder.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace plat {

struct ShutdownOrder::State {
  struct Entry {
    ShutdownStage stage;
    std::string name;
    Step step;
  };
  std::mutex mutex;
  struct Check {
    std::string what;
    std::function<bool()> stillRuns;
  };
  std::map<std::uint64_t, Entry> steps;  // by id: the order of adding
  std::map<std::uint64_t, Check> checks;  // ids shared with the steps
  std::uint64_t next = 1;
  bool ran = false;
  std::atomic<bool> requested{false};
  std::atomic<int> signal{0};
  std::function<void()> wake;

  void remove(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    steps.erase(id);
    checks.erase(id);
  }
};

ShutdownOrder::Registration::~Registration() { reset(); }

// The moved-from handle keeps id 0 and no owner, so its destructor removes nothing.
ShutdownOrder::Registration::Registration(Registration&& other) noexcept
    : owner_(std::move(other.owner_)), id_(std::exchange(other.id_, 0)) {}

ShutdownOrder::Registration& ShutdownOrder::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    reset();
    owner_ = std::move(other.owner_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void ShutdownOrder::Registration::reset() {
  // The owner is held as void; it is cast back to State to remove the entry.
  if (auto owner = owner_.lock()) static_cast<State*>(owner.get())->remove(id_);
  owner_.reset();
  id_ = 0;
}

ShutdownOrder::ShutdownOrder() : state_(std::make_shared<State>()) {}

ShutdownOrder::~ShutdownOrder() = default;

ShutdownOrder& ShutdownOrder::shared() {
  // Never deleted, so steps registered by static objects can still deregister during exit.
  static ShutdownOrder* order = new ShutdownOrder;  // outlives every static that registers
  return *order;
}

ShutdownOrder::Registration ShutdownOrder::add(ShutdownStage stage, std::string name, Step step) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  const std::uint64_t id = state_->next++;
  state_->steps.emplace(id, State::Entry{stage, std::move(name), std::move(step)});
  // Aliasing constructor: the void pointer shares ownership of the State, so the handle can tell
  // when it is gone.
  return Registration(std::shared_ptr<void>(state_, state_.get()), id);
}

ShutdownOrder::Registration ShutdownOrder::check(std::string what, std::function<bool()> stillRuns) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  const std::uint64_t id = state_->next++;
  state_->checks.emplace(id, State::Check{std::move(what), std::move(stillRuns)});
  return Registration(std::shared_ptr<void>(state_, state_.get()), id);
}

// Each step is taken out before it runs, without the lock held, so a step
// may add or take back others (its own handle included). The checks are
// asked the same way, once every stage has passed.
std::vector<std::string> ShutdownOrder::run() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A second call returns an empty list without running anything.
    if (state_->ran) return {};
    state_->ran = true;
  }
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  for (ShutdownStage stage : {ShutdownStage::StopWork, ShutdownStage::EndThreads, ShutdownStage::Store}) {
    for (;;) {
      State::Entry entry;
      {
        std::lock_guard<std::mutex> lock(state_->mutex);
        auto it = state_->steps.begin();
        while (it != state_->steps.end() && it->second.stage != stage) ++it;
        if (it == state_->steps.end()) break;
        entry = std::move(it->second);
        state_->steps.erase(it);
      }
      const auto before = Clock::now();
      if (entry.step) entry.step();
      logf("ShutdownOrder: %@ took %d ms", entry.name,
           int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before).count()));
    }
  }
  logf("ShutdownOrder: done in %d ms",
       int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()));
  std::map<std::uint64_t, State::Check> checks;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Swapped out so the checks run without the lock held.
    checks.swap(state_->checks);
  }
  std::vector<std::string> stillRunning;
  for (auto& [id, c] : checks)
    if (c.stillRuns && c.stillRuns()) {
      logf("ShutdownOrder: %@ still ran after the last step", c.what);
      stillRunning.push_back(c.what);
    }
  return stillRunning;
}

bool ShutdownOrder::hasRun() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->ran;
}

void ShutdownOrder::request(int signal) {
  int none = 0;
  // Only the first signal sticks: the exchange succeeds only while the stored value is still 0.
  state_->signal.compare_exchange_strong(none, signal);
  state_->requested = true;
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    wake = state_->wake;
  }
  if (wake) wake();
}

bool ShutdownOrder::isRequested() const { return state_->requested; }

int ShutdownOrder::requestingSignal() const { return state_->signal; }

// A request made before anyone listened (a signal during the launch) wakes
// the new listener at once, so it is not lost.
void ShutdownOrder::setWakeHandler(std::function<void()> handler) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->wake = handler;
  }
  // requested is read after the handler is stored, while request sets it before reading the
  // handler, so a request racing with this call wakes the handler at least once from one side or
  // the other.
  if (handler && state_->requested) handler();
}

}  // namespace plat

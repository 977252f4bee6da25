/*
 * Keeps the last `xdg-mime` answer for each URL scheme in a State that three parties share: the
 * owner, its repeating main-loop timer (through a weak_ptr) and the background task of any
 * gathering in flight. `start` and `handler` add schemes to the wanted set. `gather` copies that
 * set under the mutex, runs one query per scheme on the background queue, then writes all answers
 * back under the mutex in one step. The atomic flag stops a second gathering from starting while
 * one runs.
 */
#include "platform/desktop/SchemeHandlers.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/core/GlobalQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/DesktopProgram.h"

namespace plat {

namespace {

// How long one scheme's answer may take before it counts as "no handler".
constexpr double kQuerySeconds = 5;

// Cuts spaces, tabs and line breaks from both ends; text made only of those, such as an answer
// that is just a newline, gives "".
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Shared with the gathering in flight, which may outlive its owner.
struct SchemeHandlers::State {
  std::mutex mutex;
  std::set<std::string> wanted;
  std::map<std::string, std::string> handlers;
  // Set by the exchange in gather and cleared by the task once its answers are stored;
  // `gatherings` counts finished rounds.
  std::atomic<bool> gathering{false};
  std::atomic<int> gatherings{0};
};

SchemeHandlers::SchemeHandlers() : state_(std::make_shared<State>()) {}

SchemeHandlers::~SchemeHandlers() {
  // Stopping the timer ends the refreshes; a task already queued holds State through its own
  // shared_ptr and still finishes into it.
  if (timer_) timer_->invalidate();
}

void SchemeHandlers::start(const std::vector<std::string>& schemes) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->wanted.insert(schemes.begin(), schemes.end());
  }
  gather(state_);
  // A later start gathers again but keeps the one timer; the timer holds only a weak_ptr, so it
  // never keeps State alive once the owner is gone.
  if (timer_ && timer_->isValid()) return;
  std::weak_ptr<State> weak = state_;
  timer_ = RunLoop::main().scheduleTimer(kRefreshSeconds, true, [weak](Timer&) {
    if (auto state = weak.lock()) gather(state);
  });
}

std::string SchemeHandlers::handler(const std::string& scheme) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Recording the scheme here is how a scheme never passed to start is picked up by the next
  // round.
  state_->wanted.insert(scheme);
  const auto found = state_->handlers.find(scheme);
  return found == state_->handlers.end() ? std::string() : found->second;
}

int SchemeHandlers::gatherings() const { return state_->gatherings.load(); }

bool SchemeHandlers::isGathering() const { return state_->gathering.load(); }

void SchemeHandlers::gather(const std::shared_ptr<State>& state) {
  // One gathering at a time: a round that falls due while the last still
  // runs is skipped.
  if (state->gathering.exchange(true)) return;
  std::set<std::string> schemes;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    schemes = state->wanted;
  }
  GlobalQueue::get(QueuePriority::Background).async([state, schemes = std::move(schemes)] {
    std::map<std::string, std::string> answers;
    for (const auto& scheme : schemes) {
      const auto entry = DesktopProgram::output({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, kQuerySeconds);
      // A query that gives no output stores "", so a scheme that has lost its handler also loses
      // its old answer.
      answers[scheme] = entry ? trimmed(*entry) : std::string();
    }
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      for (auto& [scheme, entry] : answers) state->handlers[scheme] = std::move(entry);
    }
    // Cleared only after the answers are stored, so once isGathering is false and the count has
    // risen, handler already returns this round's answers.
    state->gathering = false;
    ++state->gatherings;
  });
}

}  // namespace plat

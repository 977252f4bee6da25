#pragma once
// A release-notes lookup that waits for its server until it is cancelled,
// or for 5 s, so a check that never cancels it fails a test instead of
// hanging it. Runs on the check's queue.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "store/ReleaseNotesLookup.h"

namespace apptest {

class WaitingLookup final : public store::ReleaseNotesLookup {
 public:
  std::optional<plat::Error> error() const override { return std::nullopt; }
  std::string version() const override { return ""; }
  std::string releaseNotesText() const override { return ""; }
  std::atomic<bool> started{false}, sawCancel{false};

 protected:
  void main() override {
    started = true;
    for (int i = 0; i < 500 && !isCancelled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sawCancel = isCancelled();
  }
};

}  // namespace apptest

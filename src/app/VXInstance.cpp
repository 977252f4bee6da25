/*
 * Claims the data root for this process through the URL hand-off, or turns the result of handing
 * over into an exit status. URLs that reach the listener's thread wait in an Inbox until deliverTo
 * sets the handler and turns delivery on. From then on, each offer posts a drain to the main loop.
 * stop marks the inbox as ending so later offers are refused, then drains whatever is still
 * waiting.
 */
#include "app/VXInstance.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/core/Descriptor.h"
#include "platform/core/Log.h"
#include "platform/core/PrintableText.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SignalWatcher.h"
#include "platform/store/Paths.h"

namespace app {

// Shared by the listener's thread (`offer`) and the main thread (`deliver`,
// `stop`).
struct VXInstance::Inbox : std::enable_shared_from_this<Inbox> {
  std::mutex mutex;
  std::deque<std::string> waiting;
  // Set by deliverTo; until then offers only queue and post nothing.
  bool delivering = false;
  // Set by stop; from then on offer returns false, so the URL counts as not taken.
  bool ending = false;
  Handler handler;  // main thread only

  // Listener's thread.
  bool offer(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex);
    if (ending) return false;
    waiting.push_back(url);
    // Before deliverTo nothing is posted, because deliverTo drains the queue itself. The post
    // holds the inbox weakly, so a drain that runs after the inbox is gone does nothing.
    if (delivering)
      plat::RunLoop::main().post([weak = weak_from_this()] {
        if (auto inbox = weak.lock()) inbox->deliver();
      });
    return true;
  }

  void deliver() {
    for (;;) {
      std::string url;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // The handler runs outside the lock, so the listener can keep offering while a URL is
        // handled; this loop picks up those later offers too.
        if (!delivering || waiting.empty()) return;
        url = std::move(waiting.front());
        waiting.pop_front();
      }
      handler(url);
    }
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // ending is set before the final drain, so nothing can be queued after it; the drain still
      // hands out URLs only if deliverTo turned delivery on.
      ending = true;
    }
    deliver();
  }
};

namespace {

std::string dataRootText() { return plat::shortenedPath(plat::Paths::shared().heldRoot().shown()); }

// Refusals are bounded (they may quote what came from outside), but far above
// what their shortened paths and words take: they are never cut before
// their reason.
constexpr size_t kRefusalBytes = 2000;

}  // namespace

std::variant<std::unique_ptr<VXInstance>, int> VXInstance::claim(const VXProgramOptions& options) {
  auto& paths = plat::Paths::shared();
  // A data root that cannot be prepared ends the process with status 1 before any hand-off is
  // tried.
  if (auto prepared = paths.prepareRoot(); !prepared.ok()) {
    std::fprintf(stderr, "vexlo: %s\n",
                 plat::printableExcerpt(prepared.error().localizedDescription(), kRefusalBytes).c_str());
    return 1;
  }
  const auto place = plat::UrlHandOff::placeFor(paths.heldRoot());
  const bool hasURL = !options.launchURL.empty();
  // A headless run asked for (a script, screenshots) cannot be handed over:
  // it asks the holder for nothing.
  const bool handsOver = options.mode != VXProgramMode::Headless;
  auto inbox = std::make_shared<Inbox>();
  int signal = 0;
  // The message for the holder: nothing for a headless run, the launch URL when one was given,
  // else the show-yourself request.
  auto claimed = plat::UrlHandOff::claim(
      place, !handsOver ? std::string() : hasURL ? options.launchURL : std::string(plat::UrlHandOff::kShowYourself),
      ownURLSchemes(),
      [inbox](const std::string& url) { return inbox->offer(url); }, kHolderWaitSeconds,
      [&signal](double seconds) {
        // Waiting stops as soon as an ending signal arrives; its number sets the exit status, e.g.
        // SIGINT (2) ends with 130.
        signal = plat::SignalWatcher::waitForEndingSignal(seconds);
        return signal == 0;
      });
  // Holding the claim makes this process the data root's program; the inbox goes with it, so URLs
  // offered already reach deliverTo later.
  if (claimed.holds()) return std::unique_ptr<VXInstance>(new VXInstance(std::move(inbox), std::move(claimed)));
  if (signal) return 128 + signal;
  const auto& outcome = claimed.outcome;
  const std::string reason = plat::printableExcerpt(outcome.reason, kRefusalBytes);
  // A headless run sends nothing, so a refusal without a reason is read as the root being held by
  // another program.
  if (!handsOver && outcome.delivery == plat::UrlHandOff::Delivery::Refused && outcome.reason.empty()) {
    std::fprintf(stderr,
                 "vexlo: Vexlo already runs on the data root %s; a headless run needs a data root of its own "
                 "(set VEXLO_HOME)\n",
                 dataRootText().c_str());
    return 1;
  }
  // Anything short of delivered ends with status 1, worded by whether a URL was being handed over.
  if (outcome.delivery != plat::UrlHandOff::Delivery::Delivered) {
    if (hasURL) std::fprintf(stderr, "vexlo: the URL was not handed over: %s\n", reason.c_str());
    else
      std::fprintf(stderr, "vexlo: cannot tell whether Vexlo already runs on the data root %s: %s\n",
                   dataRootText().c_str(), reason.c_str());
    return 1;
  }
  // Delivered ends with status 0; only the show-yourself case says so on stderr.
  if (!hasURL) {
    std::fprintf(stderr, "vexlo: Vexlo already runs on the data root %s; it was asked to show itself\n",
                 dataRootText().c_str());
  }
  return 0;
}

VXInstance::VXInstance(std::shared_ptr<Inbox> inbox, plat::UrlHandOff::Claim claim)
    : inbox_(std::move(inbox)), claim_(std::move(claim)) {}

// The listener goes first (its thread may still offer), then the lock.
VXInstance::~VXInstance() { claim_.listener.reset(); }

void VXInstance::logListenProblem() const {
  if (!claim_.listenProblem.empty())
    plat::logf("VXInstance: URLs handed over cannot reach this program: %s", claim_.listenProblem.c_str());
}

void VXInstance::deliverTo(Handler handler) {
  {
    // The handler is set under the lock before delivery turns on, so a drain posted by offer never
    // finds delivery on without a handler.
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    inbox_->handler = std::move(handler);
    inbox_->delivering = true;
  }
  // Registered for the StopWork stage and held in stopping_, so the shutdown order stops the inbox
  // without anyone calling stopTaking.
  stopping_ = plat::ShutdownOrder::shared().add(plat::ShutdownStage::StopWork, "URL hand-off closed",
                                                [inbox = inbox_] { inbox->stop(); });
  // Drains what arrived before this call; later arrivals are posted by offer.
  inbox_->deliver();
}

void VXInstance::stopTaking() { inbox_->stop(); }

}  // namespace app

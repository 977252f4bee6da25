#include "app/VXNewVersionCheck.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Format.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"

namespace app {

VXNewVersionCheck::VXNewVersionCheck(std::string appId, store::ReleaseNotesLookupFactory lookup, ShowAlert showAlert)
    : appId_(std::move(appId)),
      lookup_(std::move(lookup)),
      showAlert_(std::make_shared<const ShowAlert>(std::move(showAlert))) {}

// Main thread. The message of a lookup still running is posted after this
// and finds the alert gone; the queue's destruction then waits for it.
VXNewVersionCheck::~VXNewVersionCheck() { showAlert_.reset(); }

bool VXNewVersionCheck::ordersAfter(const std::string& fetched, const std::string& previous) {
  auto fold = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
  };
  return fold(fetched).compare(fold(previous)) > 0;
}

bool VXNewVersionCheck::checkNewUpdates() {
  auto& defaults = plat::UserDefaults::standard();
  double now = plat::RunLoop::main().clock().wallNow();
  if (auto last = defaults.dateForKey(kCheckVersionDateKey)) {
    if (now - last->secondsSince1970 < kCheckVersionInterval) return false;
  }
  std::shared_ptr<store::ReleaseNotesLookup> op = lookup_ ? lookup_(appId_) : nullptr;
  if (!op) return false;
  if (!queue_) {
    queue_ = std::make_unique<plat::OperationQueue>("VXNewVersionCheck");
    queue_->setMaxConcurrentOperationCount(1);
  }
  // The completion holds the lookup weakly (the lookup owns the block) and
  // the alert weakly: the check may be destroyed on the main thread while
  // the block finishes on the queue's thread, and must not be called back.
  std::weak_ptr<store::ReleaseNotesLookup> weakOp = op;
  op->setCompletionBlock([weakOp, show = std::weak_ptr<const ShowAlert>(showAlert_)] {
    if (auto strongOp = weakOp.lock()) completed(*strongOp, show);
  });
  queue_->addOperation(op);
  return true;
}

void VXNewVersionCheck::waitUntilFinished() {
  if (queue_) queue_->waitUntilAllOperationsAreFinished();
}

void VXNewVersionCheck::cancel() {
  if (queue_) queue_->cancelAllOperations();
}

// Runs on the lookup's thread.
void VXNewVersionCheck::completed(const store::ReleaseNotesLookup& lookup,
                                  const std::weak_ptr<const ShowAlert>& showAlert) {
  if (lookup.error() || lookup.version().empty()) return;  // retried at the next launch
  const std::string fetched = lookup.version();
  auto& defaults = plat::UserDefaults::standard();
  auto& bundle = plat::Bundle::main();
  std::string previous = defaults.stringForKey(kCheckVersionKey).value_or("");
  if (previous.empty()) previous = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString();

  defaults.setObject(plat::Date{plat::RunLoop::main().clock().wallNow()}, kCheckVersionDateKey);
  defaults.setObject(fetched, kCheckVersionKey);
  defaults.synchronize();

  if (!ordersAfter(fetched, previous)) return;
  std::string text = plat::format(
      bundle.localizedString("New version %@ is available. %@ brings new features as follows."), fetched,
      bundle.objectForInfoDictionaryKey("CFBundleDisplayName").asString());
  text = plat::format("%@\n%@", text, lookup.releaseNotesText());
  plat::RunLoop::main().post([weakShow = showAlert, text] {
    if (auto show = weakShow.lock(); show && *show) (*show)(text);
  });
}

}  // namespace app

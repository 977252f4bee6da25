#pragma once
// The throttled new-version check: at most once every two days, looks up the
// application's store version; when it orders after the version seen last
// (or the bundle's own), shows the "new version" message once.
//
// The lookup runs on a private one-operation queue; its completion reads and
// writes the user defaults there and hands the message to the main run loop.
// Releasing the check waits for a running lookup; a message that reaches
// the main loop after the release is dropped.

#include <functional>
#include <memory>
#include <string>

#include "store/ReleaseNotesLookup.h"

namespace plat {
class OperationQueue;
}

namespace app {

inline constexpr const char* kCheckVersionDateKey = "CheckVersionDate";
inline constexpr const char* kCheckVersionKey = "CheckVersion";
inline constexpr double kCheckVersionInterval = 172800.0;

class VXNewVersionCheck {
 public:
  // Called on the main run loop with the alert's message text.
  using ShowAlert = std::function<void(const std::string& message)>;

  VXNewVersionCheck(std::string appId, store::ReleaseNotesLookupFactory lookup, ShowAlert showAlert);
  ~VXNewVersionCheck();

  // Starts the lookup unless one succeeded less than two days ago. Returns
  // whether a lookup was started.
  bool checkNewUpdates();
  // Waits until the started lookup (if any) has finished (tests, shutdown).
  void waitUntilFinished();
  // Cancels the lookup still queued or running (the program's end); it
  // shows nothing.
  void cancel();

  // The store's order of version strings: plain character order, case
  // folded, not numeric ("1.10" orders before "1.9"). True when `fetched`
  // orders after `previous`.
  static bool ordersAfter(const std::string& fetched, const std::string& previous);

 private:
  static void completed(const store::ReleaseNotesLookup& lookup, const std::weak_ptr<const ShowAlert>& showAlert);
  std::string appId_;
  store::ReleaseNotesLookupFactory lookup_;
  // Completions hold it weakly; the destructor lets it go before waiting.
  std::shared_ptr<const ShowAlert> showAlert_;
  std::unique_ptr<plat::OperationQueue> queue_;
};

}  // namespace app

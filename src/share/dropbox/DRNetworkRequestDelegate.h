#pragma once
// Hears when the Dropbox client's requests and sign-in pages start and stop
// (for an activity indicator). Process-wide, set with `setShared`; nothing
// in the program sets one. Main thread.

#include <memory>

namespace share::dropbox {

class DRNetworkRequestDelegate {
 public:
  virtual ~DRNetworkRequestDelegate() = default;
  virtual void networkRequestStarted() = 0;
  virtual void networkRequestStopped() = 0;

  static void setShared(std::weak_ptr<DRNetworkRequestDelegate> delegate);
  static void started();
  static void stopped();
};

}  // namespace share::dropbox

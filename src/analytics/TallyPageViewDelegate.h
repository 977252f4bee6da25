#pragma once
// Counts page views of a navigation controller without the application's
// help: it stands in front of the controller's delegate, passes every
// message on to it and counts a page view after each shown screen. The
// proxies made are kept for the life of the process, since a controller
// does not keep its delegate. Main thread.
//
// This platform has no tab-bar controller, so only navigation controllers
// are counted.

#include <memory>

#include "platform/ui/NavigationController.h"

namespace analytics {

class TallyPageViewDelegate final : public plat::NavigationControllerDelegate {
 public:
  // Installs a proxy on a navigation controller; any other screen is left alone.
  static void createDelegateOnTarget(plat::ViewController& controller);

  explicit TallyPageViewDelegate(std::shared_ptr<plat::NavigationControllerDelegate> delegate);

  const std::shared_ptr<plat::NavigationControllerDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<plat::NavigationControllerDelegate> d) { delegate_ = std::move(d); }

  void willShowViewController(plat::NavigationController& controller, plat::ViewController& shown,
                              bool animated) override;
  void didShowViewController(plat::NavigationController& controller, plat::ViewController& shown,
                             bool animated) override;

 private:
  std::shared_ptr<plat::NavigationControllerDelegate> delegate_;
};

}  // namespace analytics

/*
 * Puts a counting proxy between a navigation controller and the delegate it already had.
 * createDelegateOnTarget wraps that delegate, makes the proxy the controller's delegate and keeps
 * a strong reference to it in a process-wide list. Each will-show message is passed on unchanged.
 * Each did-show message is passed on first and then counted through Tally::logPageView.
 */
#include "analytics/TallyPageViewDelegate.h"

#include <vector>

#include "analytics/Tally.h"
#include "analytics/TallyUtil.h"

namespace analytics {

namespace {
std::vector<std::shared_ptr<TallyPageViewDelegate>>& proxies() {
  // The list is allocated once and never destroyed, so the proxies stay alive during static
  // destruction at exit. It only grows, by one entry for each proxy installed.
  static auto& list = *new std::vector<std::shared_ptr<TallyPageViewDelegate>>();
  return list;
}
}  // namespace

void TallyPageViewDelegate::createDelegateOnTarget(plat::ViewController& controller) {
  auto* navigation = dynamic_cast<plat::NavigationController*>(&controller);
  if (!navigation) return;
  auto proxy = std::make_shared<TallyPageViewDelegate>(navigation->delegate());
  navigation->setDelegate(proxy);
  proxies().push_back(std::move(proxy));
}

TallyPageViewDelegate::TallyPageViewDelegate(std::shared_ptr<plat::NavigationControllerDelegate> delegate)
    : delegate_(std::move(delegate)) {
  TallyUtil::log(2, "TallyPageViewDelegate: delegate[%@] created", static_cast<const void*>(delegate_.get()));
}

void TallyPageViewDelegate::willShowViewController(plat::NavigationController& controller, plat::ViewController& shown,
                                                   bool animated) {
  TallyUtil::log(2, "TallyPageViewDelegate: navigation controller [%@], view controller [%@], animated [%d]",
                 static_cast<const void*>(&controller), static_cast<const void*>(&shown), animated);
  if (delegate_) delegate_->willShowViewController(controller, shown, animated);
}

void TallyPageViewDelegate::didShowViewController(plat::NavigationController& controller, plat::ViewController& shown,
                                                  bool animated) {
  if (delegate_) delegate_->didShowViewController(controller, shown, animated);
  TallyUtil::log(2, "TallyPageViewDelegate: Navigation View [%@], incremented pageViewCount",
                 static_cast<const void*>(&controller));
  // The count comes after forwarding, so the wrapped delegate has already handled the shown screen
  // when the page view is logged.
  Tally::logPageView();
}

}  // namespace analytics

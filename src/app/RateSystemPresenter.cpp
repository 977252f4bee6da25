/*
 * Adapts the system alert to the rating prompt's presenter: showAlert builds an alert with this
 * object as its weak delegate and keeps it with the callback, and alertViewDidDismiss passes the
 * clicked index back to that callback. A dismissal of any alert other than the latest one is
 * ignored.
 */
#include "app/RateSystemPresenter.h"

#include "platform/ui/Application.h"

namespace app {

void RateSystemPresenter::showAlert(const std::string& title, const std::string& message,
                                    const std::vector<std::string>& buttons, std::function<void(int)> onDismiss) {
  // The first title is passed on its own and the rest as the other buttons; an empty list gives an
  // empty first title.
  std::vector<std::string> others(buttons.begin() + (buttons.empty() ? 0 : 1), buttons.end());
  // weak_from_this is empty unless the presenter is owned by a shared_ptr.
  alert_ = std::make_shared<plat::AlertView>(title, message, weak_from_this(), buttons.empty() ? "" : buttons[0],
                                             others);
  onDismiss_ = std::move(onDismiss);
  alert_->show();
}

bool RateSystemPresenter::isAlertVisible() const { return alert_ && alert_->isVisible(); }

void RateSystemPresenter::dismissAlert(int index, bool animated) {
  if (alert_) alert_->dismissWithClickedButtonIndex(index, animated);
}

bool RateSystemPresenter::openURL(const std::string& url) { return plat::Application::shared().openURL(url); }

void RateSystemPresenter::alertViewDidDismiss(plat::AlertView& alert, int index) {
  if (alert_.get() != &alert) return;
  // The callback is moved out and the alert released before the call, so the callback can show a
  // new alert without it being cleared afterwards.
  auto done = std::move(onDismiss_);
  alert_.reset();
  if (done) done(index);
}

}  // namespace app

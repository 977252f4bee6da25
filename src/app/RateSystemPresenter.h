#pragma once
// The rating prompt's presenter on this platform: the system alert and the
// application object's URL opening. Main thread.

#include <memory>

#include "kit/RateAlertPresenter.h"
#include "platform/ui/AlertView.h"

namespace app {

class RateSystemPresenter final : public kit::RateAlertPresenter,
                                  public plat::AlertViewDelegate,
                                  public std::enable_shared_from_this<RateSystemPresenter> {
 public:
  void showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                 std::function<void(int index)> onDismiss) override;
  bool isAlertVisible() const override;
  void dismissAlert(int index, bool animated) override;
  bool openURL(const std::string& url) override;

  void alertViewDidDismiss(plat::AlertView& alert, int index) override;

 private:
  std::shared_ptr<plat::AlertView> alert_;
  std::function<void(int)> onDismiss_;
};

}  // namespace app

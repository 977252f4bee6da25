#pragma once
// How the rating prompt reaches the screen: its three-button alert and the
// opening of the store's review page. Main thread.

#include <functional>
#include <string>
#include <vector>

namespace kit {

class RateAlertPresenter {
 public:
  virtual ~RateAlertPresenter() = default;
  // Shows a modal alert; `buttons[0]` is the cancel button. `onDismiss`
  // receives the index of the button that closed it (-1: closed by code).
  virtual void showAlert(const std::string& title, const std::string& message,
                         const std::vector<std::string>& buttons, std::function<void(int index)> onDismiss) = 0;
  virtual bool isAlertVisible() const = 0;
  // Closes the alert as if button `index` had been pressed.
  virtual void dismissAlert(int index, bool animated) = 0;
  // Asks the system to open a URL; false when it cannot.
  virtual bool openURL(const std::string& url) = 0;
};

}  // namespace kit

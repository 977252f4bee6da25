#pragma once
// The system alert: a title, a message and buttons, shown over the key
// window's content with a dimmed background. A tap on a button (or
// `dismissWithClickedButtonIndex`) tells the delegate the button's index and
// removes the alert. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView& alert, int index) { (void)alert; (void)index; }
  virtual void alertViewDidDismiss(AlertView& alert, int index) { (void)alert; (void)index; }
};

class AlertView : public View {
 public:
  // `cancelTitle` (may be empty) becomes button 0; the others follow in order.
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            const std::string& cancelTitle, std::vector<std::string> otherTitles = {});

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return int(buttons_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  bool isVisible() const { return visible_; }

  void show();
  void dismissWithClickedButtonIndex(int index, bool animated);
  // Alerts on screen, oldest first (for scripts and tests).
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

  void layoutSubviews() override;

 private:
  void build();
  std::string title_, message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  int cancelIndex_ = -1;
  bool visible_ = false;
  std::shared_ptr<View> box_;
};

}  // namespace plat

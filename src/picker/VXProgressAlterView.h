#pragma once
// The modal download dialog of the pose picker: a message box over a dimmed
// screen that downloads one catalogue pack through the store catalogue
// interface. When the download fails (as it does while the store is not
// wired in: the catalogue is not available) it shows the reason and closes
// after a moment; when its closing animation ends it tells the top screen
// (`downloadPackFinished` with null) if that is a pose picker.
//
// This is the least the picker needs of the store's download dialog. Main
// thread only.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace plat {
class Label;
class ImageView;
}  // namespace plat

class VXProgressAlterView : public plat::View {
 public:
  static constexpr double kFadeDuration = 0.3;
  // How long a failure stays readable before the dialog closes.
  static constexpr double kFailureDisplay = 2.0;

  explicit VXProgressAlterView(const plat::Rect& frame);

  void setPackIndex(long index) { packIndex_ = index; }
  long packIndex() const { return packIndex_; }
  void setLoadingMessage(const std::string& message);
  const std::string& message() const;
  // Shows the dialog and starts the download.
  void showAnimation();
  bool isDownloading() const { return downloading_; }

 private:
  void finish(const std::string& message);
  void close();
  std::shared_ptr<plat::ImageView> box_;
  std::shared_ptr<plat::Label> label_;
  long packIndex_ = -1;
  bool downloading_ = false;
};

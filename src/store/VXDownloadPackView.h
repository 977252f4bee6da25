#pragma once
// The message box of the pack download dialog: the waiting text, the
// progress bar, the cancel button and, at the end, the "done" mark or the
// reason of a failure. It drives the download of one catalogue pack or of
// every pack of a bundle (`VXPackDownload`, against the shared catalogue),
// tells every store screen and pose picker on the navigation stack of each
// pack recorded, and reports its end to the enclosing dialog through its
// finished handler. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/ImageView.h"

namespace plat {
class Label;
}
namespace kit {
class VXBorderButton;
class VXProgressView;
}  // namespace kit

namespace store {

class VXPackDownload;

class VXDownloadPackView : public plat::ImageView {
 public:
  static constexpr double kFadeDuration = 0.3;
  static constexpr double kIndicatorDuration = 0.5;

  explicit VXDownloadPackView(const plat::Rect& frame);
  ~VXDownloadPackView() override;

  // The download has ended (nothing: success, else the reason shown). The
  // enclosing dialog sets it.
  using FinishedHandler = std::function<void(const std::optional<std::string>& message)>;
  void setFinishedHandler(FinishedHandler handler) { finishedHandler_ = std::move(handler); }

  void setPackIndex(long index) { packIndex_ = index; }
  long packIndex() const { return packIndex_; }
  void setProductPacks(std::vector<std::string> ids) { productPacks_ = std::move(ids); }
  const std::vector<std::string>& productPacks() const { return productPacks_; }

  // The progress bar, made on first use (null after `stopdownload`).
  kit::VXProgressView& progress();
  const std::shared_ptr<kit::VXProgressView>& progressIfMade() const { return progress_; }
  const std::shared_ptr<kit::VXBorderButton>& cancelBt() const { return cancelBt_; }
  const std::shared_ptr<plat::Label>& waitingLabel() const { return waitingLabel_; }
  const std::shared_ptr<plat::Label>& messageLabel() const { return messageLabel_; }
  const std::shared_ptr<plat::ImageView>& doneImageView() const { return doneImageView_; }
  const std::shared_ptr<VXPackDownload>& download() const { return download_; }

  void startDownload();
  void setProgress(double progress);
  // Removes the partial archive, then `stopdownload`; false when the pack in
  // hand is already going in place: the download then runs to its end (a
  // bundle's after that pack), and the cancel button goes, since the box
  // can no longer be cancelled.
  bool cancelDownload();
  // Stops a running download and removes the progress bar.
  void stopdownload();
  // Fades the reason in and the progress out; the dialog then hears it.
  void showFailDownload(const std::string& text);
  // Every stack screen that hears of new packs gets the record.
  static void downloadFinishePack(const plat::Dictionary& record);

 private:
  void finished(const std::optional<std::string>& message, std::optional<plat::Dictionary> record);
  void addFishFadeoutAnimation(std::function<void()> then);
  void changePackStatus(const plat::Dictionary& record);
  void downloadAllPackFinished();
  void hideProgressViews();
  void tellDialog(const std::optional<std::string>& message);

  FinishedHandler finishedHandler_;
  std::shared_ptr<VXPackDownload> download_;
  std::shared_ptr<kit::VXProgressView> progress_;
  std::shared_ptr<kit::VXBorderButton> cancelBt_;
  std::shared_ptr<plat::Label> waitingLabel_;
  std::shared_ptr<plat::Label> messageLabel_;
  std::shared_ptr<plat::ImageView> doneImageView_;
  long packIndex_ = -1;
  std::vector<std::string> productPacks_;
};

}  // namespace store

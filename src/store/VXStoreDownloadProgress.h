#pragma once
// The store screen's download box: over a dimmed screen, a message box with
// the waiting text, a progress bar and a Cancel button, that downloads one
// catalogue pack or every pack of a bundle (`VXPackDownload`). Each pack
// unpacked and recorded is reported at once; the end is reported once,
// with nothing on success or the text for the user, after the outcome has
// been on show for a moment (at once after Cancel). Whatever the outcome,
// the box then goes and nothing of it stays on the screen. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/ui/View.h"

namespace plat {
class ImageView;
class Label;
}  // namespace plat

namespace kit {
class VXBorderButton;
class VXProgressView;
}  // namespace kit

namespace store {

class VXPackDownload;

class VXStoreDownloadProgress : public plat::View {
 public:
  static constexpr double kFadeDuration = 0.3;
  static constexpr double kSuccessDisplay = 0.6;
  static constexpr double kFailureDisplay = 2.0;

  using PackHandler = std::function<void(const plat::Dictionary& record)>;
  using Finished = std::function<void(const std::optional<std::string>& message)>;

  explicit VXStoreDownloadProgress(const plat::Rect& frame);
  ~VXStoreDownloadProgress() override;

  void setPackIndex(long index) { packIndex_ = index; }
  long packIndex() const { return packIndex_; }
  void setPacksArray(std::vector<std::string> ids) { packs_ = std::move(ids); }
  void setLoadingMessage(const std::string& message);
  void setPackHandler(PackHandler h) { onPack_ = std::move(h); }
  void setFinished(Finished f) { onFinished_ = std::move(f); }

  // Dims the screen and starts the download.
  void showAnimation();
  void cancelDownloadPack();

  bool isDownloading() const;
  double progress() const;
  // The outcome's text while it shows, else empty.
  std::string resultText() const;
  kit::VXBorderButton& cancelButton() const { return *cancelBt_; }

 private:
  void ended(const std::optional<std::string>& message);
  void close(std::optional<std::string> message);
  std::shared_ptr<plat::View> alphaView_;
  std::shared_ptr<plat::ImageView> box_;
  std::shared_ptr<plat::Label> waitingLabel_;
  std::shared_ptr<plat::Label> messageLabel_;
  std::shared_ptr<kit::VXProgressView> progress_;
  std::shared_ptr<kit::VXBorderButton> cancelBt_;
  std::shared_ptr<VXPackDownload> download_;
  plat::DelayedCall closeCall_;
  long packIndex_ = -1;
  std::vector<std::string> packs_;
  PackHandler onPack_;
  Finished onFinished_;
  bool closed_ = false;
};

}  // namespace store

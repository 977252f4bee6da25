#pragma once
// The download progress bar: a stretchable track, a stretchable filled part
// and a fish that swims along the front of the filled part. The filled part
// starts at a fifth of the width for 0 and reaches 2 points past the width
// for 1. Main thread only.

#include <memory>

#include "platform/ui/View.h"

namespace plat {
class ImageView;
}

namespace kit {

class VXProgressView : public plat::View {
 public:
  explicit VXProgressView(const plat::Rect& frame);

  double progress() const { return progress_; }
  // Stores min(value, 1) and moves the filled part and the fish.
  void setProgress(double progress);

  const std::shared_ptr<plat::ImageView>& indatorImageView() const { return indatorImageView_; }
  void setIndatorImageView(std::shared_ptr<plat::ImageView> v) { indatorImageView_ = std::move(v); }
  const std::shared_ptr<plat::ImageView>& backgroundImageView() const { return backgroundImageView_; }
  void setBackgroundImageView(std::shared_ptr<plat::ImageView> v) { backgroundImageView_ = std::move(v); }
  const std::shared_ptr<plat::ImageView>& progressImageView() const { return progressImageView_; }
  void setProgressImageView(std::shared_ptr<plat::ImageView> v) { progressImageView_ = std::move(v); }

 private:
  std::shared_ptr<plat::ImageView> backgroundImageView_;
  std::shared_ptr<plat::ImageView> progressImageView_;
  std::shared_ptr<plat::ImageView> indatorImageView_;
  double progress_ = 0;
};

}  // namespace kit

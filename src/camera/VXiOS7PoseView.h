#pragma once
// A pose thumbnail tile with check, lock and "new" badges. No screen uses it
// yet; it is kept complete. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"

namespace camera {

class VXiOS7PoseView : public plat::ImageView {
 public:
  VXiOS7PoseView(const plat::Rect& frame, int poseIndex, int categoryIndex);

  // A pose archive's path, or the name of a bundle resource: the tile shows
  // the pose's thumbnail over its background.
  void setUrl(const std::string& url);
  const std::optional<std::string>& url() const { return url_; }
  void setChecked(bool checked);
  void setLocked(bool locked);
  // Only NO acts: it removes the lock badge and adds the "new" badge.
  void setNewPose(bool isNew);
  void setFrame(const plat::Rect& frame) override;

  int poseIndex() const { return poseIndex_; }
  int categoryIndex() const { return categoryIndex_; }
  const std::shared_ptr<plat::ImageView>& checkImage() const { return checkImage_; }
  const std::shared_ptr<plat::ImageView>& lockImage() const { return lockImage_; }
  const std::shared_ptr<plat::ImageView>& newImage() const { return newImage_; }

 private:
  int poseIndex_, categoryIndex_;
  std::optional<std::string> url_;
  std::shared_ptr<plat::ImageView> checkImage_, lockImage_, newImage_;
};

}  // namespace camera

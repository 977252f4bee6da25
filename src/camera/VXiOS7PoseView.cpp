/*
 * Shows one pose as a thumbnail tile on a dark grey background, with small badges in its corners.
 * setUrl parses the pose file and draws its thumbnail at the tile's size. The check badge sits
 * bottom-left; the lock and new badges share the bottom-right spot and replace each other.
 * setFrame keeps the check and lock badges on the bottom edge.
 */
#include "camera/VXiOS7PoseView.h"

#include "kit/VXBundleImage.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "pose/VXPoseParser.h"

namespace camera {

namespace {
constexpr double kBadge = 15;

std::shared_ptr<plat::ImageView> badge(const char* image, const plat::Rect& frame) {
  auto view = std::make_shared<plat::ImageView>(frame);
  view->setImage(kit::VXBundleImage::named(image));
  return view;
}

void drop(std::shared_ptr<plat::ImageView>& view) {
  if (view) view->removeFromSuperview();
  view.reset();
}
}  // namespace

VXiOS7PoseView::VXiOS7PoseView(const plat::Rect& frame, int poseIndex, int categoryIndex)
    : plat::ImageView(frame), poseIndex_(poseIndex), categoryIndex_(categoryIndex) {
  setBackgroundColor(plat::Color::rgb(40, 40, 40));
  setContentMode(plat::ContentMode::ScaleAspectFit);
  setUserInteractionEnabled(true);
}

void VXiOS7PoseView::setUrl(const std::string& url) {
  url_ = url;
  // A path that exists on disk is used as is, otherwise the main bundle is searched; an empty path
  // or a negative parse result clears the image.
  const std::string path = plat::fileExists(url) ? url : plat::Bundle::main().pathForResource(url);
  pose::VXPoseParser parser;
  if (path.empty() || parser.parseFileToData(path) < 0) {
    setImage(nullptr);
    return;
  }
  setImage(parser.getThumbnail(frame().size, backgroundColor()));
}

void VXiOS7PoseView::setChecked(bool checked) {
  drop(checkImage_);
  if (!checked) return;
  checkImage_ = badge("camera_filter_check.png", plat::Rect(0, frame().height() - kBadge, kBadge, kBadge));
  addSubview(checkImage_);
}

void VXiOS7PoseView::setLocked(bool locked) {
  drop(lockImage_);
  if (!locked) return;
  // Locking removes the new badge, since both use the bottom-right spot.
  drop(newImage_);
  lockImage_ = badge("camera_filter_lock.png", plat::Rect(frame().width() - 17, frame().height() - 17, kBadge, kBadge));
  addSubview(lockImage_);
}

void VXiOS7PoseView::setNewPose(bool isNew) {
  if (isNew) return;
  drop(lockImage_);
  if (newImage_) return;
  newImage_ = badge("camera_pose_new.png", plat::Rect(frame().width() - 17, frame().height() - 17, kBadge, kBadge));
  addSubview(newImage_);
}

void VXiOS7PoseView::setFrame(const plat::Rect& frame) {
  plat::ImageView::setFrame(frame);
  if (checkImage_) {
    const plat::Rect c = checkImage_->frame();
    // The check badge keeps its x and size and moves to the new bottom edge.
    checkImage_->setFrame(plat::Rect(c.x(), frame.height() - c.height(), c.width(), c.height()));
  }
  if (lockImage_) lockImage_->setFrame(plat::Rect(frame.width() - 17, frame.height() - 17, kBadge, kBadge));
}

}  // namespace camera

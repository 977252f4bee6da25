/*
 * Moves the pose overlay to follow a face in the camera frames. willOutputSampleBuffer hands at
 * most one frame at a time to the worker. There detect runs the face detector and posts the
 * features to the run loop, where applyFeatures turns the first face's eyes and mouth into a
 * target centre, scale and angle. A repeating timer then eases the overlay from its present
 * placement to that target, stopping after kTicks steps or when face support, the camera or the
 * view goes away. The atomic flags are read across these threads.
 */
#include "camera/VXFaceFollower.h"

#include <cmath>

#include "camera/VXFaceFollowView.h"
#include "camera/VXPoseGestureMath.h"
#include "platform/core/RunLoop.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/face/FaceDetector.h"

namespace camera {

VXFaceFollower::VXFaceFollower(std::shared_ptr<plat::FaceDetector> detector, VXFaceFollowView* view,
                               plat::RunLoop& loop)
    : detector_(std::move(detector)), view_(view), loop_(loop) {}

VXFaceFollower::~VXFaceFollower() {
  // The timer's callback holds the follower weakly, but invalidating it stops the run loop from
  // firing it again.
  if (sceneAniTimer_) sceneAniTimer_->invalidate();
}

void VXFaceFollower::willOutputSampleBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer) {
  if (!detector_ || !sampleBuffer || !sampleBuffer->imageBuffer) return;
  // Detection runs only while the overlay is shown, a camera exists, faces are supported and the
  // device is portrait.
  if (!overlayShown_.load() || !hasCamera_.load() || !faceSupport_.load() || !portrait_.load()) return;
  // Raised here, at the hand-off, so frames arriving meanwhile are skipped:
  // one detection at a time.
  bool idle = false;
  // detect clears the flag when it finishes, even when it skipped detection.
  if (!faceThinking_.compare_exchange_strong(idle, true)) return;
  // The frame's pixels are not written once handed on: keeping the buffer
  // is the copy.
  auto copy = std::make_shared<plat::SampleBuffer>(*sampleBuffer);
  // The worker is the last member: destroying the follower first runs what
  // it still holds, with the rest of the follower alive.
  worker_.async([this, copy] { detect(copy); });
}

void VXFaceFollower::detect(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer) {
  const plat::PixelBuffer& frame = *sampleBuffer->imageBuffer;
  // The flags are checked again because they may have changed while the frame waited in the
  // worker.
  if (faceSupport_.load() && portrait_.load()) {
    auto features = detector_->featuresInImage(frame, plat::FaceImageOrientation::Right);
    const int width = frame.width(), height = frame.height();
    std::weak_ptr<VXFaceFollower> self = weak_from_this();
    loop_.post([self, features = std::move(features), width, height] {
      if (auto alive = self.lock()) alive->applyFeatures(features, width, height);
    });
  }
  faceThinking_.store(false);
}

// Turns a pixel position into 0..1 fractions of the frame. A square view uses the shorter side for
// both axes. Portrait swaps x and y, and the front camera mirrors x. Example: portrait, a 1280×720
// frame and a non-square view, (320, 180) gives (0.25, 0.25), and on the front camera (0.75,
// 0.25). A frame with no size gives the centre.
plat::Point VXFaceFollower::getPixelBufferPosition(plat::Point p, int pixelWidth, int pixelHeight) const {
  const plat::Size size = view_ ? view_->followViewSize() : plat::Size{};
  double w = pixelWidth, h = pixelHeight;
  if (size.width == size.height) w = h = std::min(w, h);
  if (w <= 0 || h <= 0) return {0.5, 0.5};
  plat::Point out = portrait_.load() ? plat::Point{p.y / h, p.x / w} : plat::Point{p.x / w, p.y / h};
  if (isFrontCamera_) out.x = 1.0 - out.x;
  return out;
}

// Sets the target without animating. applyFeatures then sees an unchanged result as no change and
// starts nothing.
void VXFaceFollower::saveTarget(plat::Point center, double scale, double rotate) {
  dstSceneCenter_ = center;
  dstSceneScale_ = scale;
  dstSceneRotate_ = rotate;
}

void VXFaceFollower::applyFeatures(const std::vector<plat::FaceFeature>& features, int pixelWidth, int pixelHeight) {
  // The face count is updated even when there is no view or no face.
  faceCount_ = static_cast<int>(features.size());
  VXFaceFollowView* view = view_;
  if (features.empty() || !view) return;
  const plat::FaceFeature& f = features.front();
  const plat::Point L = getPixelBufferPosition(f.leftEyePosition, pixelWidth, pixelHeight);
  const plat::Point R = getPixelBufferPosition(f.rightEyePosition, pixelWidth, pixelHeight);
  const plat::Point M = getPixelBufferPosition(f.mouthPosition, pixelWidth, pixelHeight);
  const bool bothEyes = f.hasLeftEyePosition && f.hasRightEyePosition;
  const plat::Size viewSize = view->followViewSize();
  const double dw = documentSize_.width, dh = documentSize_.height;
  // A document without a width or height cannot be matched to a face.
  if (!(dw > 0) || !(dh > 0)) return;

  plat::Point c = dstSceneCenter_;
  double s = dstSceneScale_;
  double theta = dstSceneRotate_;
  const plat::Point& le = face_.leftEyePosition;
  const plat::Point& re = face_.rightEyePosition;
  if (bothEyes) {
    const double eyes = std::hypot(L.x - R.x, L.y - R.y);
    // Scale is the face's eye distance over the pose's horizontal eye distance, divided by the
    // document width. Eyes 0.2 apart, pose eyes 0.1 apart and width 2 give s = 1. When the eyes
    // coincide or the pose eyes share an x, the last target scale stays.
    if (eyes > 0 && le.x != re.x) s = eyes / std::fabs(le.x - re.x) / dw;
    if (face_.track == 2) {
      // Track 2 puts the face's eye midpoint where the pose's eye midpoint falls, offset from the
      // pose centre by the document size times s.
      const double ex = (le.x + re.x) / 2, ey = (le.y + re.y) / 2;
      c = {viewSize.width * ((L.x + R.x) / 2 + dw * s * (0.5 - ex)),
           viewSize.height * ((L.y + R.y) / 2 + dh * s * (0.5 - ey))};
    }
    // Seeing both eyes resets the rotation to upright.
    theta = 0;
  }
  // Returns the view point for the pose centre such that posePoint lands on anchor, with the
  // offset rotated by theta.
  auto around = [&](plat::Point anchor, plat::Point posePoint) {
    const double a = dw * s * (0.5 - posePoint.x), b = dh * s * (0.5 - posePoint.y);
    return plat::Point{viewSize.width * (anchor.x + a * std::cos(theta) - b * std::sin(theta)),
                       viewSize.height * (anchor.y + a * std::sin(theta) + b * std::cos(theta))};
  };
  // Track 1 follows the mouth. Track 0 follows the centroid of both eyes and the mouth and needs
  // all three. Any other case keeps the last target centre.
  if (f.hasMouthPosition && face_.track == 1) c = around(M, face_.mouthPosition);
  if (face_.track == 0 && bothEyes && f.hasMouthPosition) {
    const plat::Point faceCentroid{(L.x + R.x + M.x) / 3, (L.y + R.y + M.y) / 3};
    const plat::Point poseCentroid{(le.x + re.x + face_.mouthPosition.x) / 3,
                                   (le.y + re.y + face_.mouthPosition.y) / 3};
    c = around(faceCentroid, poseCentroid);
  }
  // Exact equality with the current target skips the restart. The angle is not compared.
  if (s == dstSceneScale_ && c.x == dstSceneCenter_.x && c.y == dstSceneCenter_.y) return;
  const plat::AffineTransform t = view->followPoseTransform();
  // The start is read from where the pose is now, so a new target mid-animation continues smoothly
  // from there.
  srcSceneScale_ = VXPoseGestureMath::meanScale(t);
  srcSceneCenter_ = view->followPoseCenter();
  srcSceneRotate_ = VXPoseGestureMath::angle(t);
  dstSceneCenter_ = c;
  dstSceneScale_ = s;
  dstSceneRotate_ = theta;
  currentFrame_ = 0;
  // A running timer is kept; resetting currentFrame_ restarts its count toward the new target.
  if (!sceneAniTimer_) {
    std::weak_ptr<VXFaceFollower> self = weak_from_this();
    sceneAniTimer_ = loop_.scheduleTimer(kTickInterval, true, [self](plat::Timer&) {
      if (auto alive = self.lock()) alive->sceneAjustAnimation();
    });
  }
}

void VXFaceFollower::stopAnimation() {
  if (sceneAniTimer_) sceneAniTimer_->invalidate();
  sceneAniTimer_.reset();
}

void VXFaceFollower::sceneAjustAnimation() {
  VXFaceFollowView* view = view_;
  // Losing face support, the camera or the view stops the animation where it is.
  if (!faceSupport_.load() || !hasCamera_.load() || !view) {
    stopAnimation();
    return;
  }
  const int n = ++currentFrame_;
  // The last step still applies its placement below after the timer is stopped.
  if (n >= kTicks) stopAnimation();
  const double k = VXPoseGestureMath::easing(n);
  const double scale = srcSceneScale_ + k * (dstSceneScale_ - srcSceneScale_);
  const double angle = srcSceneRotate_ + k * (dstSceneRotate_ - srcSceneRotate_);
  const plat::Point center{srcSceneCenter_.x + k * (dstSceneCenter_.x - srcSceneCenter_.x),
                           srcSceneCenter_.y + k * (dstSceneCenter_.y - srcSceneCenter_.y)};
  const plat::AffineTransform t = plat::AffineTransform::scaling(scale, scale).concat(plat::AffineTransform::rotation(angle));
  view->followPlace(center, t, angle);
}

}  // namespace camera

#pragma once
// Face following of the pose overlay: camera frames are looked at one at a
// time on one worker thread, and a face found moves, scales and straightens
// the pose guide so its face points sit on the face, eased in over four
// 0.05 s ticks on the main loop. The flags the camera queue reads are
// atomic; the placement fields are the main loop's alone.
#include <atomic>
#include <memory>
#include <vector>

#include "platform/core/SerialQueue.h"
#include "platform/gfx/Geometry.h"
#include "platform/media/face/FaceFeature.h"
#include "pose/VXPoseFace.h"

namespace plat {
class FaceDetector;
class RunLoop;
class Timer;
struct SampleBuffer;
}  // namespace plat

namespace camera {

class VXFaceFollowView;

class VXFaceFollower : public std::enable_shared_from_this<VXFaceFollower> {
 public:
  static constexpr double kTickInterval = 0.05;
  static constexpr int kTicks = 4;

  // `view` is not owned and outlives the follower (the overlay owns it).
  VXFaceFollower(std::shared_ptr<plat::FaceDetector> detector, VXFaceFollowView* view, plat::RunLoop& loop);
  ~VXFaceFollower();

  // Camera queue: starts a detection of this frame unless one runs or
  // following is off, the overlay is not fully shown, or not in portrait.
  void willOutputSampleBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer);
  // Main loop: the detected faces of a frame of `pixelWidth` x `pixelHeight`.
  void applyFeatures(const std::vector<plat::FaceFeature>& features, int pixelWidth, int pixelHeight);
  // Timer target: one step of the eased move.
  void sceneAjustAnimation();
  // A detector position in view fractions.
  plat::Point getPixelBufferPosition(plat::Point p, int pixelWidth, int pixelHeight) const;

  // The pose's face record; following is armed from it.
  void setFace(const pose::VXPoseFace& face) { face_ = face; }
  const pose::VXPoseFace& face() const { return face_; }
  void armFromFace() { faceSupport_.store(face_.faceSupport); }
  void setFaceSupport(bool on) { faceSupport_.store(on); }
  bool faceSupport() const { return faceSupport_.load(); }
  bool faceThinking() const { return faceThinking_.load(); }
  // Kept by the overlay as they change on the main loop.
  void setOverlayShown(bool shown) { overlayShown_.store(shown); }
  void setPortrait(bool portrait) { portrait_.store(portrait); }
  bool portrait() const { return portrait_.load(); }
  void setHasCamera(bool has) { hasCamera_.store(has); }
  void setFrontCamera(bool front) { isFrontCamera_ = front; }
  // Pose document over view, each axis.
  void setDocumentSize(plat::Size size) { documentSize_ = size; }
  // The target every placement save writes (centre in points).
  void saveTarget(plat::Point center, double scale, double rotate);
  plat::Point dstSceneCenter() const { return dstSceneCenter_; }
  double dstSceneScale() const { return dstSceneScale_; }
  double dstSceneRotate() const { return dstSceneRotate_; }
  int faceCount() const { return faceCount_; }
  int currentFrame() const { return currentFrame_; }
  bool animating() const { return sceneAniTimer_ != nullptr; }
  void stopAnimation();
  // Blocks until the detection in flight, if any, has been handed on.
  void drainWorker() { worker_.drain(); }

 private:
  void detect(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer);

  std::shared_ptr<plat::FaceDetector> detector_;
  VXFaceFollowView* view_;
  plat::RunLoop& loop_;
  pose::VXPoseFace face_;
  std::atomic<bool> faceSupport_{false};
  std::atomic<bool> faceThinking_{false};
  std::atomic<bool> overlayShown_{true};
  std::atomic<bool> portrait_{true};
  std::atomic<bool> hasCamera_{false};
  bool isFrontCamera_ = false;
  plat::Size documentSize_{1, 1};
  plat::Point srcSceneCenter_, dstSceneCenter_;
  double srcSceneScale_ = 0, dstSceneScale_ = 0;
  double srcSceneRotate_ = 0, dstSceneRotate_ = 0;
  std::shared_ptr<plat::Timer> sceneAniTimer_;
  int currentFrame_ = 0;
  int faceCount_ = 0;
  // Last: destroyed first, so a detection still running finishes while the
  // rest of the follower exists.
  plat::SerialQueue worker_{"face"};
};

}  // namespace camera

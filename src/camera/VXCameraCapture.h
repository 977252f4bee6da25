#pragma once
// One photo from the shutter to the hand-over: the checks before it (camera
// ready, nothing in flight, no flash showing, the rate gate), the front
// camera's screen flash 0.3 s ahead of the shot, the still capture with its
// 15 s guard, and the hand-over once the flash has faded. The self-timer's
// end comes here too (`selfTimerFired`): it shoots only where a tap on the
// shutter could.
//
// The guard exists because a capture may never answer: when it fires the
// capture is given up, the controls come back and the screen flash and its
// brightness go; an answer that still arrives afterwards (or one meant for
// an older capture) is dropped, so it cannot take the screen over.
//
// Main thread: its timer and delayed calls run on the loop it is given and
// hold it weakly; the camera's answer may come on any thread and is posted
// to that loop at once.
#include <memory>
#include <optional>

#include "camera/VXCameraCaptureHost.h"
#include "platform/core/RunLoop.h"

namespace plat {
class Timer;
class View;
}  // namespace plat

namespace camera {

class VXScreenFlash;

class VXCameraCapture : public std::enable_shared_from_this<VXCameraCapture> {
 public:
  // Guard time: a capture still unanswered after this is given up.
  static constexpr double kGuardSeconds = 15.0;

  // `host` must outlive the capture; `screenFlash` may be null (no front flash).
  static std::shared_ptr<VXCameraCapture> create(plat::RunLoop& loop, VXCameraCaptureHost& host,
                                                 std::shared_ptr<VXScreenFlash> screenFlash);
  ~VXCameraCapture();

  // The shutter: flashes first where the front flash wants it.
  void takePicture();
  // The shot itself, with the controls locked and the guard armed.
  void takePictureConfirm();
  // The guard fired: the capture is given up.
  void resetPhotoButtons();
  // The flash has gone: hands the photo over.
  void finishTakePhoto();
  // The self-timer's countdown ended.
  void selfTimerFired();
  void frontFlashDisappear();
  void removeFrontFlashView();
  void restoreScreenBrightness();

  bool photoPending() const { return capturing_ != nullptr; }
  bool guardArmed() const { return photoProtectTimer_ != nullptr; }
  // The photo was taken by the self-timer; cleared when the screen goes back to shooting.
  bool selfPortrait() const { return selfPortrait_; }
  void clearSelfPortrait() { selfPortrait_ = false; }
  bool screenFlashShowing() const;
  std::shared_ptr<plat::View> frontFlashView() const;

 private:
  VXCameraCapture(plat::RunLoop& loop, VXCameraCaptureHost& host, std::shared_ptr<VXScreenFlash> screenFlash);
  // The answer on the main loop; `token` names the capture it belongs to.
  void photoArrived(const std::shared_ptr<void>& token, const std::shared_ptr<pix::PixImage>& image,
                    const std::optional<plat::Error>& error);
  void cancelGuard();

  plat::RunLoop& loop_;
  VXCameraCaptureHost& host_;
  std::shared_ptr<VXScreenFlash> screenFlash_;
  std::shared_ptr<plat::Timer> photoProtectTimer_;
  // The capture in flight: its identity, so a late answer to an abandoned
  // capture is told apart; null when none is pending.
  std::shared_ptr<void> capturing_;
  plat::DelayedCall pendingConfirm_, pendingFinish_;
  bool selfPortrait_ = false;
};

}  // namespace camera

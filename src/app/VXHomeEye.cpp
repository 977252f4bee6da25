/*
 * Draws one mascot eye: the eyeball picture, a centred pupil view that stareAt moves, and a lazily
 * made lid overlay. A single 0.02 s main run-loop timer steps the lid through its pictures.
 * twinkle, stabEye and openEye each set a start frame and an end frame for that timer, and
 * twinkleEye advances it one frame per tick. A finger shuts the lid while it is down. On release
 * or cancel the lid reopens, and a bloodshot overlay under the lid fades over two seconds.
 */
#include "app/VXHomeEye.h"

#include "kit/VXBundleImage.h"
#include "app/VXHomeVexloGeometry.h"
#include "platform/core/RunLoop.h"

namespace app {

namespace {
constexpr double kLidFrameInterval = 0.02;
// Lid pictures by frame index; frame 5 clears the lid.
const char* const kLidFrames[] = {"home_eyeblid_01.png", "home_eyeblid_02.png", "home_eyeblid_03.png",
                                  "home_eyeblid_02.png", "home_eyeblid_01.png"};
// A blink uses frames 0 to 5: the five lid pictures and then a clear lid, six ticks or 0.12 s.
constexpr int kBlinkFrames = 6;
// A shut stops after the first three pictures, leaving the closed picture showing.
constexpr int kShutFrames = 3;
}  // namespace

VXHomeEye::VXHomeEye(std::shared_ptr<plat::Image> eyeball) : plat::ImageView(std::move(eyeball)) {
  plat::Rect f = frame();
  pupilView_ = std::make_shared<plat::ImageView>(
      plat::Rect((f.width() - kPupilSize) * 0.5, (f.height() - kPupilSize) * 0.5, kPupilSize, kPupilSize));
  addSubview(pupilView_);
  setUserInteractionEnabled(true);
}

VXHomeEye::~VXHomeEye() { stopLidTimer(); }

void VXHomeEye::stareAt(plat::Point stare) {
  plat::Size size = image() ? image()->size() : bounds().size;
  pupilView_->setCenter(pupilCenter(size, stare));
}

void VXHomeEye::startLidTimer() {
  // Only one lid timer ever runs. A later start keeps the running timer, and the caller's new
  // frame values take it over.
  if (twinkleTimer_) return;
  twinkleTimer_ = plat::RunLoop::main().scheduleTimer(kLidFrameInterval, true, [this](plat::Timer&) { twinkleEye(); });
}

void VXHomeEye::stopLidTimer() {
  if (twinkleTimer_) twinkleTimer_->invalidate();
  twinkleTimer_.reset();
}

plat::ImageView& VXHomeEye::lid() {
  if (!twinkleView_) {
    twinkleView_ = std::make_shared<plat::ImageView>(bounds());
    addSubview(twinkleView_);
  }
  return *twinkleView_;
}

void VXHomeEye::twinkle() {
  // A blink waits while any lid sequence is running or while a finger holds the eye shut.
  if (twinkleTimer_ || touchEye_) return;
  startLidTimer();
  twinkleFrame_ = 0;
  totalFrame_ = kBlinkFrames;
  lid().setImage(nullptr);
  lid().setHidden(false);
}

void VXHomeEye::twinkleEye() {
  lid().setImage(twinkleFrame_ < 5 ? kit::VXBundleImage::named(kLidFrames[twinkleFrame_]) : nullptr);
  ++twinkleFrame_;
  if (twinkleFrame_ >= totalFrame_) {
    stopLidTimer();
    // Only the six-frame blink and the reopening hide the lid at the end. The three-frame shut
    // leaves its last, closed picture showing.
    if (totalFrame_ == kBlinkFrames) lid().setHidden(true);
  }
}

void VXHomeEye::stabEye() {
  startLidTimer();
  twinkleFrame_ = 0;
  totalFrame_ = kShutFrames;
  lid().setImage(nullptr);
  lid().setHidden(false);
}

void VXHomeEye::openEye() {
  startLidTimer();
  // Starting at frame 3 shows the half-open and then the open picture, clears the lid, and hides
  // it at frame 6.
  twinkleFrame_ = kShutFrames;
  totalFrame_ = kBlinkFrames;
  if (!bloodView_) {
    bloodView_ = std::make_shared<plat::ImageView>(bounds());
    // The lid() call also creates the lid if it is missing, so there is always a sibling to insert
    // below. The reopening lid is therefore drawn over the flash.
    insertSubviewBelow(bloodView_, &lid());
  }
  bloodView_->setImage(kit::VXBundleImage::named("home_eyeball_blood.png"));
  bloodView_->setAlpha(1);
  plat::View::beginAnimations("blood disappear");
  plat::View::setAnimationDuration(2.0);
  bloodView_->setAlpha(0);
  plat::View::commitAnimations();
}

// touchEye_ stays set until the finger lifts or the touch is cancelled. This keeps random blinks
// from disturbing the shut lid.
void VXHomeEye::touchesBegan(const plat::TouchSet& touches, const plat::Event& event) {
  plat::ImageView::touchesBegan(touches, event);
  touchEye_ = true;
  stabEye();
}

void VXHomeEye::touchesEnded(const plat::TouchSet& touches, const plat::Event& event) {
  plat::ImageView::touchesEnded(touches, event);
  touchEye_ = false;
  openEye();
}

void VXHomeEye::touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) {
  plat::ImageView::touchesCancelled(touches, event);
  touchEye_ = false;
  openEye();
}

}  // namespace app

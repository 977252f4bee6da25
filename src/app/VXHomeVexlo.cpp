/*
 * Animates the home mascot. The face breathes, its eyes sway, a random eye blinks now and then, a
 * saliva drop swells, falls and fades on a ten-second loop, and the pupils follow the
 * accelerometer. At random times an octopus swims across the screen while the pupils track it.
 * startAnimation starts all of this and stopAnimation undoes it. Three main run-loop timers drive
 * the octopus, the blinks and the pupil updates. The accelerometer sample sits in shared storage
 * that the updates' queue writes and the pupil timer reads. The octopus's swim pauses the
 * accelerometer and the blinking, and animationDidStop resumes both when the swim ends.
 */
#include "app/VXHomeVexlo.h"

#include "kit/VXBundleImage.h"
#include "app/VXHomeEye.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Accelerometer.h"
#include "platform/ui/Screen.h"

namespace app {

namespace {

using plat::AnimationValue;
using plat::FillMode;
using plat::KeyframeAnimation;
using plat::TimingFunction;
using plat::Transform3D;

// The face's resting squash is also the first and last keyframe of the breath, so starting or
// stopping the loop does not make the face jump.
constexpr double kRestScaleX = 1.02, kRestScaleY = 0.98;
constexpr double kBreathDuration = 1.5;
constexpr double kDropDuration = 10.0;
constexpr double kSwimDuration = 6.0;
constexpr double kMotionInterval = 0.03;
// Repeat count for the looping animations. 9999 cycles of 1.5 s run about 4.2 hours, and 9999
// cycles of 10 s about 28 hours.
constexpr double kEndless = 9999;

Transform3D scale(double x, double y) { return Transform3D::makeScale(x, y, 1); }

// Keyframe values built one at a time (a braced list of variants trips a
// false uninitialised-use warning of the compiler).
std::vector<AnimationValue> transforms(std::initializer_list<Transform3D> list) {
  std::vector<AnimationValue> v;
  for (const auto& t : list) v.emplace_back(std::in_place_type<Transform3D>, t);
  return v;
}

std::vector<AnimationValue> numbers(std::initializer_list<double> list) {
  std::vector<AnimationValue> v;
  for (double d : list) v.emplace_back(std::in_place_type<double>, d);
  return v;
}

// The list holds one curve per keyframe segment, so n is the value count minus one. For example,
// the three breath values take two curves.
std::vector<TimingFunction> curves(size_t n, const char* name) {
  return std::vector<TimingFunction>(n, TimingFunction::named(name));
}

}  // namespace

// Builds the eyes, then the saliva and the drop hanging from it. random_ is seeded with seed and
// chooses the delays, the blinking eye and the octopus's side.
VXHomeVexlo::VXHomeVexlo(std::shared_ptr<plat::Image> face, uint32_t seed)
    : plat::ImageView(std::move(face)), motionManager_(std::make_unique<plat::MotionManager>()), random_(seed) {
  setUserInteractionEnabled(true);
  auto eyeball = kit::VXBundleImage::named("home_vexlo_eyeball.png");
  auto pupil = kit::VXBundleImage::named("home_vexlo_pupil.png");
  // Each eye is centred and scaled from its kMascotEyes entry, and all eyes share one eyeball
  // picture and one pupil picture.
  for (int i = 0; i < kMascotEyeCount; ++i) {
    auto eye = std::make_shared<VXHomeEye>(eyeball);
    eye->setCenter(kMascotEyes[i].center);
    eye->layer().setAnchorPoint({0.5, 0.5});
    eye->setTransform(plat::AffineTransform::scaling(kMascotEyes[i].scale, kMascotEyes[i].scale));
    eye->pupilView()->setImage(pupil);
    addSubview(eye);
    eyes_[i] = eye;
  }
  auto salivaImage = kit::VXBundleImage::named("home_mouth_saliva.png");
  salivaView_ = std::make_shared<plat::ImageView>(salivaImage);
  // Without the saliva picture the view still gets a 22 x 12 frame, so resetDrop has a frame to
  // place the drop from.
  plat::Size salivaSize = salivaImage ? salivaImage->size() : plat::Size{22, 12};
  salivaView_->setFrame(plat::Rect(155, 158, salivaSize.width, salivaSize.height));
  addSubview(salivaView_);
  dropView_ = std::make_shared<plat::ImageView>(kit::VXBundleImage::named("home_mouth_drop.png"));
  // The drop is anchored at its top middle, so its vertical stretch grows downward and its
  // position.y animation moves its top edge.
  dropView_->layer().setAnchorPoint({0.5, 0});
  resetDrop();
  addSubview(dropView_);
  layer().setTransform(scale(kRestScaleX, kRestScaleY));
}

// Each timer's callback captures this, so all three are invalidated before the view goes away.
VXHomeVexlo::~VXHomeVexlo() {
  for (auto* t : {&octopusTimer_, &twinkleTimer_, &motionTimer_})
    if (*t) (*t)->invalidate();
}

// This is an aliasing pointer: it shares ownership with shared_from_this() but points at the
// delegate base. shared_from_this needs the view to be owned by a shared_ptr already, so the
// animation starters may only run on such a view.
std::shared_ptr<plat::AnimationDelegate> VXHomeVexlo::selfAsDelegate() {
  return std::shared_ptr<plat::AnimationDelegate>(shared_from_this(), static_cast<plat::AnimationDelegate*>(this));
}

void VXHomeVexlo::resetDrop() {
  plat::Rect s = salivaView_->frame();
  // The transform is reset to identity before the frame is set. The 4 x 9 frame, 9 right of and 8
  // below the saliva's corner, is then not distorted by a stretch left over from the drop loop.
  dropView_->layer().setTransform(Transform3D::identity());
  dropView_->setFrame(plat::Rect(s.x() + 9, s.y() + 8, 4, 9));
  dropView_->setAlpha(1);
}

void VXHomeVexlo::startAnimation() {
  // Running loops are cleared first, so a second call restarts them instead of stacking a second
  // breath.
  layer().removeAllAnimations();
  layer().setTransform(scale(kRestScaleX, kRestScaleY));
  auto delegate = selfAsDelegate();

  auto breath = KeyframeAnimation::make("transform");
  // The face squashes, stretches at 48% of the 1.5 s cycle, then squashes again, easing out on
  // both halves.
  breath->setValues(transforms({scale(1.02, 0.98), scale(0.98, 1.02), scale(1.02, 0.98)}));
  breath->setKeyTimes({0, 0.48, 1.0});
  breath->setTimingFunctions(curves(2, "easeOut"));
  breath->setDuration(kBreathDuration);
  breath->setFillMode(FillMode::Forwards);
  breath->setDelegate(delegate);
  breath->setRepeatCount(kEndless);
  layer().addAnimation(breath, "VexloAnimation");

  const double width = frame().width();
  const double c = width * 0.5;
  for (auto& eye : eyes_) {
    double x = eye->center().x;
    if (!eyeSways(x, width)) continue;
    double d = x - c;
    auto sway = KeyframeAnimation::make("position.x");
    // Each swaying eye moves by a sixtieth of its distance from the face's middle, outward first.
    // An eye 60 points right of the middle moves 1 point right, then 1 left of its start, then
    // back. The 1.5 s duration keeps the sway in step with the breath.
    sway->setValues(numbers({x, x + d / 60, x - d / 60, x}));
    sway->setKeyTimes({0, 0.3, 0.8, 1.0});
    sway->setTimingFunctions(curves(3, "easeOut"));
    sway->setDuration(kBreathDuration);
    sway->setFillMode(FillMode::Forwards);
    sway->setDelegate(delegate);
    sway->setRepeatCount(kEndless);
    eye->layer().addAnimation(sway, "EyeAnimation");
  }

  // Timers are made only when none is pending, so repeated starts do not stack extra octopus or
  // blink timers.
  if (!octopusTimer_) scheduleOctopus();
  startMotionAccelerometer();
  if (!twinkleTimer_) scheduleBlink();
  salivaDrop();
}

// This is a one-shot timer. showOctopus clears it when it fires, and animationDidStop schedules
// the next one.
void VXHomeVexlo::scheduleOctopus() {
  octopusTimer_ = plat::RunLoop::main().scheduleTimer(double(random_.pick(20, 5)), false,
                                                      [this](plat::Timer&) { showOctopus(); });
}

// Also one-shot: twinkleOneEye schedules the following blink itself.
void VXHomeVexlo::scheduleBlink() {
  twinkleTimer_ = plat::RunLoop::main().scheduleTimer(double(random_.pick(5, 2)), false,
                                                      [this](plat::Timer&) { twinkleOneEye(); });
}

// Runs the drop's ten-second cycle: it swells, falls and fades, then snaps back to the saliva
// while fading in from zero.
void VXHomeVexlo::salivaDrop() {
  auto& drop = dropView_->layer();
  drop.removeAllAnimations();
  dropView_->setAlpha(1);
  auto delegate = selfAsDelegate();
  auto common = [&](plat::Animation& a) {
    a.setDuration(kDropDuration);
    a.setFillMode(FillMode::Forwards);
    a.setDelegate(delegate);
    a.setRepeatCount(kEndless);
  };
  auto garner = KeyframeAnimation::make("transform");
  // The drop stretches to 2.5 times its height over the first 6 s and springs back by 6.5 s. It
  // holds until 8 s, squashes to 0.3 at 8.1 s, and recovers by 10 s.
  garner->setValues(
      transforms({scale(1, 1), scale(1, 2.5), scale(1, 1), scale(1, 1), scale(1, 0.3), scale(1, 1)}));
  garner->setKeyTimes({0, 0.6, 0.65, 0.8, 0.81, 1.0});
  common(*garner);
  drop.addAnimation(garner, "Drop Garner");

  const double y0 = salivaView_->frame().y();
  auto fall = KeyframeAnimation::make("position.y");
  // The drop's top sits at the saliva's y + 8, where resetDrop puts it, until 6 s. It then falls
  // 392 points with easing in by 8 s, and is back at 8.1 s.
  fall->setValues(numbers({y0 + 8, y0 + 8, y0 + 400, y0 + 8}));
  fall->setKeyTimes({0, 0.6, 0.8, 0.81});
  fall->setTimingFunctions(curves(3, "easeIn"));
  common(*fall);
  drop.addAnimation(fall, "Drop Position");

  auto fade = KeyframeAnimation::make("opacity");
  // The drop is opaque until 6 s, half transparent at 7.5 s, gone at 8 s, and opaque again at 8.5
  // s.
  fade->setValues(numbers({1.0, 1.0, 0.5, 0.0, 1.0}));
  fade->setKeyTimes({0, 0.6, 0.75, 0.8, 0.85});
  common(*fade);
  drop.addAnimation(fade, "Drop Alpha");
}

// Writes the same shared sample that the accelerometer updates fill and rotateEyeball reads.
void VXHomeVexlo::setAcceleration(double x, double y, double z) {
  sample_->x = x;
  sample_->y = y;
  sample_->z = z;
}

void VXHomeVexlo::startMotionAccelerometer() {
  // Running updates mean start has run since the last stop, so the pupil timer exists as well.
  if (motionManager_->isAccelerometerActive()) return;
  // The pupils are repositioned every 0.03 s, about 33 times a second, from whatever sample was
  // stored last.
  if (!motionTimer_)
    motionTimer_ = plat::RunLoop::main().scheduleTimer(kMotionInterval, true, [this](plat::Timer&) { rotateEyeball(); });
  // Runs on the updates' own queue: stores the sample (zeros when missing).
  motionManager_->startAccelerometerUpdates(
      std::make_shared<plat::OperationQueue>("VXHomeVexlo.accelerometer"),
      [sample = sample_](const plat::AccelerometerData* data, const plat::Error*) {
        // The callback captures the shared sample, not this, so an update arriving after the view
        // is gone still writes to live storage.
        sample->x = data ? data->acceleration.x : 0;
        sample->y = data ? data->acceleration.y : 0;
        sample->z = data ? data->acceleration.z : 0;
      });
}

void VXHomeVexlo::stopMotionAccelerometer() {
  if (motionManager_->isAccelerometerActive()) motionManager_->stopAccelerometerUpdates();
  if (motionTimer_) motionTimer_->invalidate();
  motionTimer_.reset();
}

void VXHomeVexlo::rotateEyeball() {
  // Only the x and y tilt steer the pupils; z is stored but not read here.
  plat::Point stare = stareForAcceleration(sample_->x.load(), sample_->y.load());
  for (auto& eye : eyes_) eye->stareAt(stare);
}

void VXHomeVexlo::twinkleOneEye() {
  // The one-shot timer has fired. Clearing it first lets startAnimation and animationDidStop see
  // that no blink is pending.
  twinkleTimer_.reset();
  if (octopusView_ && !octopusView_->isHidden()) return;  // the octopus's end restarts blinking
  // An eye that is already blinking or being touched ignores the call, but the next blink is
  // scheduled either way.
  eyes_[size_t(random_.pick(kMascotEyeCount))]->twinkle();
  scheduleBlink();
}

void VXHomeVexlo::showOctopus() {
  // The fired timer is cleared so that a later check sees no octopus pending.
  octopusTimer_.reset();
  // Accelerometer steering is paused so that the gaze animation alone moves the pupils during the
  // swim.
  stopMotionAccelerometer();
  const plat::Rect screen = plat::Screen::main().bounds();
  // The octopus view is built once and added to the mascot's superview, when there is one, so it
  // can cross the whole screen rather than only the mascot's frame. Later swims reuse it.
  if (!octopusView_) {
    octopusView_ = std::make_shared<plat::ImageView>(kit::VXBundleImage::named("home_octopus.png"));
    octopusView_->layer().setAnchorPoint({0.5, 0.7});
    octopusView_->setCenter({screen.width() * 0.5, screen.height() * 0.8});
    octopusView_->setUserInteractionEnabled(false);
    if (superview()) superview()->addSubview(octopusView_);
  }
  auto& octo = octopusView_->layer();
  octo.setTransform(scale(2, 2));
  octopusView_->setHidden(false);

  // Side 1 starts off the left edge and swims right; any other value starts off the right edge and
  // swims left.
  const int side = int(random_.pick(2));
  const double w = octopusView_->frame().width();
  // The start and end points lie 0.6 of the octopus's scaled width beyond each screen edge.
  const double left = -0.6 * w, right = screen.width() + 0.6 * w;
  octopusView_->setCenter({side == 1 ? left : right, octopusView_->center().y});
  auto delegate = selfAsDelegate();

  auto swim = plat::BasicAnimation::make("position.x");
  swim->setFromValue(octopusView_->center().x);
  swim->setToValue(side == 1 ? right : left);
  swim->setDuration(kSwimDuration);
  swim->setDelegate(delegate);
  // The swim animation is kept after it ends, so animationDidStop can still find it under
  // OctopusMove and tell it apart from the other animations sharing this delegate.
  swim->setRemovedOnCompletion(false);
  swim->setFillMode(FillMode::Forwards);
  octo.addAnimation(swim, "OctopusMove");

  auto wobble = KeyframeAnimation::make("transform");
  wobble->setValues(transforms({scale(1.8, 1.6), scale(1.6, 2.0), scale(1.8, 1.6)}));
  wobble->setKeyTimes({0, 0.5, 1.0});
  wobble->setTimingFunctions(curves(2, "easeOut"));
  wobble->setDuration(kBreathDuration);
  wobble->setFillMode(FillMode::Forwards);
  wobble->setDelegate(delegate);
  // Four 1.5 s wobbles fill the 6 s swim.
  wobble->setRepeatCount(4);
  octo.addAnimation(wobble, "OctopusScale");

  const plat::Size eye = eyes_[0]->bounds().size;
  // These are pupil positions 12 points either side of the eye's middle. The pupils travel the
  // same way as the octopus over the same 6 s.
  plat::Point a{eye.width * 0.5 - 12, eye.height * 0.5}, b{eye.width * 0.5 + 12, eye.height * 0.5};
  auto gaze = plat::BasicAnimation::make("position");
  gaze->setFromValue(side == 1 ? a : b);
  gaze->setToValue(side == 1 ? b : a);
  gaze->setDuration(kSwimDuration);
  gaze->setDelegate(delegate);
  gaze->setRemovedOnCompletion(false);
  gaze->setFillMode(FillMode::Forwards);
  // One animation object is added to every pupil layer.
  for (auto& e : eyes_) e->pupilView()->layer().addAnimation(gaze, "EyeMove");
}

void VXHomeVexlo::animationDidStop(plat::Animation& animation, bool finished) {
  // Every animation here reports to this delegate. An unfinished stop is ignored, so a swim that
  // is cut short starts no new cycle.
  if (!octopusView_ || !finished) return;
  auto swim = octopusView_->layer().animationForKey("OctopusMove");
  // Breath, sway, drop, wobble and gaze endings all return here. Only the swim still stored under
  // OctopusMove ends the octopus's turn.
  if (!swim || swim.get() != &animation) return;
  octopusView_->layer().removeAllAnimations();
  for (auto& e : eyes_) e->pupilView()->layer().removeAllAnimations();
  octopusView_->setHidden(true);
  // Resumes what showOctopus paused: the next octopus, the pupil steering, and blinking if no
  // blink is pending.
  scheduleOctopus();
  startMotionAccelerometer();
  if (!twinkleTimer_) scheduleBlink();
}

// Undoes startAnimation. The face, eyes and pupils return to rest, the timers are dropped, and the
// drop goes back beside the saliva.
void VXHomeVexlo::stopAnimation() {
  layer().removeAllAnimations();
  layer().setTransform(scale(kRestScaleX, kRestScaleY));
  for (int i = 0; i < kMascotEyeCount; ++i) {
    // The eyes are put back at their table centres, since the sway animates their position.
    eyes_[i]->setCenter(kMascotEyes[i].center);
    eyes_[i]->layer().removeAllAnimations();
    eyes_[i]->pupilView()->layer().removeAllAnimations();
  }
  if (octopusTimer_) octopusTimer_->invalidate();
  octopusTimer_.reset();
  if (octopusView_) {
    octopusView_->layer().removeAllAnimations();
    octopusView_->setHidden(true);
  }
  if (twinkleTimer_) twinkleTimer_->invalidate();
  twinkleTimer_.reset();
  dropView_->layer().removeAllAnimations();
  resetDrop();
  stopMotionAccelerometer();
}

}  // namespace app

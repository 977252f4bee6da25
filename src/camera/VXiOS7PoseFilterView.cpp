/*
 * Keeps one pose guide over the camera preview and moves it as fingers, flicks, face following and
 * device turns direct. Each pose view is built from a card by createPoseView, which also hands
 * that card's bitmap layers, document size and face to the preview and the face follower. After a
 * placement change, poseSaveCenterAndTransform saves the view's centre and transform and
 * pushPlacement sends them to the preview as fractions and scales. Finger arithmetic lives in
 * VXPoseGestures and tap focus in VXFocusTap; both call back through the host methods here.
 * Neighbour views for flicks wait off-screen until swipeCompleted promotes one to the shown view.
 */
#include "camera/VXiOS7PoseFilterView.h"

#include <cmath>

#include "camera/VXFaceFollower.h"
#include "camera/VXFocusTap.h"
#include "camera/VXPoseCardLoader.h"
#include "camera/VXPoseGestureMath.h"
#include "camera/VXPoseGestures.h"
#include "pix/PixStillCamera.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/gfx/Image.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "pose/packs/VXCardObject.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/views/SVGView.h"

namespace camera {

namespace {

// Placement is kept on the basis of a view this wide.
constexpr double kBaseWidth = 320.0;

}  // namespace

VXiOS7PoseFilterView::VXiOS7PoseFilterView(const plat::Rect& frame, std::shared_ptr<plat::FaceDetector> detector,
                                           plat::RunLoop* loop, float contentScale)
    : VXiOS7FilterView(frame, loop, contentScale), cards_(std::make_unique<VXPoseCardLoader>()) {
  // The follower must exist before any pose view is made, since createPoseView and
  // poseSaveCenterAndTransform call it without a null check.
  gestures_ = VXPoseGestures::create(this->loop(), *this);
  follower_ = std::make_shared<VXFaceFollower>(std::move(detector), this, this->loop());
  initFocus();
}

VXiOS7PoseFilterView::~VXiOS7PoseFilterView() {
  // First, so nothing it still has in flight reaches this view.
  follower_.reset();
  // Each recogniser's delegate is this view; clearing it leaves the recognisers no pointer back to
  // it.
  for (const auto& g : {pinchGesture_, rotateGesture_})
    if (g) g->setDelegate(nullptr);
  cancelResetFocus();
  stopObserving();
  // The drawings are detached from all three pose views before the card layers are freed on the
  // next line.
  for (auto* view : {&poseView_, &prevPoseView_, &nextPoseView_})
    if (*view) (*view)->setDocument(nullptr);
  freePaserLayers();
}

double VXiOS7PoseFilterView::now() const { return loop().now(); }

int VXiOS7PoseFilterView::mappedOrientation(int deviceOrientation) {
  // Values 3 and 4 pass through and every other value becomes 1, so orientation_ only ever holds
  // 1, 3 or 4.
  return deviceOrientation == 3 || deviceOrientation == 4 ? deviceOrientation : 1;
}

void VXiOS7PoseFilterView::initPose(const Cards& cards, int poseIndex) {
  initPose(cards, poseIndex, static_cast<int>(plat::Device::current().orientation()));
}

void VXiOS7PoseFilterView::initPose(const Cards& cards, int poseIndex, int deviceOrientation) {
  poseIndex_ = poseIndex;
  poseArray_ = cards;
  orientation_ = mappedOrientation(deviceOrientation);
  // The follower is told only whether the mapped value is 1.
  follower_->setPortrait(orientation_ == 1);
  poseView_ = createPoseView(poseIndex_);
  poseSaveCenterAndTransform();
  addPoseGestures();
  // Allows the first flick.
  scrollFinished_ = true;
}

void VXiOS7PoseFilterView::addPoseGestures() {
  // A second call returns here, so the pinch and rotation recognisers are added once.
  if (pinchGesture_) return;
  // The recognisers live in this view's list, so they never outlive `this`.
  auto pinch = std::make_shared<plat::PinchGestureRecognizer>();
  pinch->addTarget(this, [this](plat::GestureRecognizer& g) {
    auto& recognizer = static_cast<plat::PinchGestureRecognizer&>(g);
    // The value is passed by reference so VXPoseGestures may change it; only a changed value is
    // written back to the recogniser, letting the gesture code rebase its running scale.
    double scale = recognizer.scale();
    scalePose(g.state(), scale, g.locationInView(this), static_cast<int>(g.numberOfTouches()));
    if (scale != recognizer.scale()) recognizer.setScale(scale);
  });
  auto rotate = std::make_shared<plat::RotationGestureRecognizer>();
  rotate->addTarget(this, [this](plat::GestureRecognizer& g) {
    auto& recognizer = static_cast<plat::RotationGestureRecognizer&>(g);
    double rotation = recognizer.rotation();
    // Same pattern as the pinch: a rotation changed by the gesture code is written back.
    rotatePose(g.state(), rotation, static_cast<int>(g.numberOfTouches()));
    if (rotation != recognizer.rotation()) recognizer.setRotation(rotation);
  });
  pinchGesture_ = pinch;
  rotateGesture_ = rotate;
  for (const auto& g : {pinchGesture_, rotateGesture_}) {
    // Making this view the delegate is what lets pinch and rotation be recognised together.
    g->setDelegate(this);
    addGestureRecognizer(g);
  }
}

void VXiOS7PoseFilterView::setCurrentPoses(int poseIndex, const Cards& cards) {
  poseIndex_ = poseIndex;
  poseArray_ = cards;
  // The old view is detached and removed first; createPoseView then replaces the scene's layers
  // with the new card's.
  removePoseView(poseView_);
  poseView_ = createPoseView(poseIndex_);
  poseSaveCenterAndTransform();
}

std::optional<std::string> VXiOS7PoseFilterView::getPoseFilePath(int index) const {
  return VXPoseCardLoader::getPoseFilePath(poseArray_, index);
}

void VXiOS7PoseFilterView::reloadPose(int index) {
  // Only the shown view is rebuilt now; a neighbour is just flagged, because rebuilding it here
  // would call createPoseView and switch the scene's layers and follower face to that neighbour's
  // card.
  if (poseView_ && poseView_->tag() == index) {
    removePoseView(poseView_);
    poseView_ = createPoseView(index);
    poseSaveCenterAndTransform();
  }
  if (prevPoseView_ && prevPoseView_->tag() == index) shouldReloadPrevView_ = true;
  if (nextPoseView_ && nextPoseView_->tag() == index) shouldReloadNextView_ = true;
}

plat::Rect VXiOS7PoseFilterView::getPoseSquare(plat::Size imageSize) const {
  const plat::Size view = bounds().size;
  const double shortSide = std::min(imageSize.width, imageSize.height);
  plat::Point centre{imageSize.width / 2, imageSize.height / 2};
  double side = shortSide;
  // Maps the pose view's centre and larger frame side from view points to image pixels. Example: a
  // 1280×720 image on a 320×180 view gives kx = ky = 4; a pose centred at (160, 90) with a 100×100
  // frame gives centre (640, 360) and side min(720, 400) = 400, so the result is (440, 160, 400,
  // 400).
  if (poseView_ && view.width > 0 && view.height > 0) {
    const double kx = imageSize.width / view.width, ky = imageSize.height / view.height;
    const plat::Rect extent = poseView_->frame();
    centre = {poseView_->center().x * kx, poseView_->center().y * ky};
    side = std::min(shortSide, std::max(extent.width() * kx, extent.height() * ky));
  }
  side = std::floor(side);
  // The side never exceeds the image's short side, so each clamp range is non-empty and the square
  // stays inside the image.
  const double x = std::clamp(std::floor(centre.x - side / 2), 0.0, imageSize.width - side);
  const double y = std::clamp(std::floor(centre.y - side / 2), 0.0, imageSize.height - side);
  return {x, y, side, side};
}

std::shared_ptr<plat::Image> VXiOS7PoseFilterView::getPoseBitmap(double scale) const {
  const plat::Size size = bounds().size;
  if (!poseView_ || size.width <= 0 || size.height <= 0) return nullptr;
  plat::GraphicsContext gc(size, scale, true);
  gc.setFillColor(plat::Color::black());
  gc.fillRect({0, 0, size.width, size.height});
  // The target placement: where following or the last gesture puts the pose.
  const plat::Rect poseBounds = poseView_->bounds();
  // Uses the follower's destination values rather than poseView_'s own centre and transform.
  gc.translate(follower_->dstSceneCenter().x, follower_->dstSceneCenter().y);
  gc.rotate(follower_->dstSceneRotate());
  gc.scale(follower_->dstSceneScale(), follower_->dstSceneScale());
  // Applied last, this shift puts the drawing's bounds centre, not its corner, on the follower's
  // centre, so the rotation and scale act about that centre.
  gc.translate(-poseBounds.width() / 2, -poseBounds.height() / 2);
  poseView_->layer().renderInContext(gc);
  return gc.makeImage();
}

void VXiOS7PoseFilterView::freePaserLayers() { cards_->freePaserLayers(); }

void VXiOS7PoseFilterView::removePoseView(std::shared_ptr<pose::svg::SVGView>& view) {
  // A null pointer is a no-op, so this may be called on any of the three view slots.
  if (!view) return;
  view->setDocument(nullptr);
  view->removeFromSuperview();
  view.reset();
}

plat::AffineTransform VXiOS7PoseFilterView::getViewTransform(const pose::svg::SVGView& view) const {
  const plat::Size size = bounds().size;
  // In orientations 3 and 4 the view's width and height are swapped before fitting.
  const double W = orientation_ == 1 ? size.width : size.height;
  const double H = orientation_ == 1 ? size.height : size.width;
  double vw = 0, vh = 0;
  if (view.document()) {
    vw = view.document()->viewBoxFrame().width();
    vh = view.document()->viewBoxFrame().height();
  }
  // The drawing is drawn at 0.6 unless 0.6 of the viewBox would overflow; then it fills the height
  // exactly, or failing that the width. Height is checked first. Example: H = 480 and a 1000-high
  // viewBox give 600 > 480, so scale = 0.48.
  double scale = 0.6;
  if (vh > 0 && 0.6 * vh > H) scale = H / vh;
  else if (vw > 0 && 0.6 * vw > W) scale = W / vw;
  plat::AffineTransform t = plat::AffineTransform::scaling(scale, scale);
  // Orientations 3 and 4 also turn the drawing a quarter turn, in opposite directions.
  if (orientation_ == 3) t = t.rotated(M_PI / 2);
  if (orientation_ == 4) t = t.rotated(-M_PI / 2);
  return t;
}

std::shared_ptr<pose::svg::SVGView> VXiOS7PoseFilterView::createPoseView(int index) {
  // When the card has no document no view is made, but the document size, layers and follower face
  // below are still replaced.
  VXPoseCard card = cards_->load(getPoseFilePath(index));
  std::shared_ptr<pose::svg::SVGView> view;
  const plat::Rect b = bounds();
  if (card.document) {
    view = std::make_shared<pose::svg::SVGView>(card.document);
    view->setCenter({b.width() / 2, b.height() / 2});
    view->setContentMode(plat::ContentMode::ScaleToFill);
    view->setUserInteractionEnabled(false);
    view->setTransform(getViewTransform(*view));
    view->setTag(index);
    addSubview(view);
  }
  // A zero view or document extent gives a zero size, which the preview
  // and face following treat as "no scale".
  documentSize_ = {b.width() > 0 ? card.docWidth / b.width() : 0.0,
                   b.height() > 0 ? card.docHeight / b.height() : 0.0};
  follower_->setDocumentSize(documentSize_);
  // The layers' first scale is measured as the guide's: each axis's length.
  const plat::AffineTransform t = view ? view->transform() : plat::AffineTransform{0, 0, 0, 0, 0, 0};
  const VXPosePlacement placement =
      VXPoseGestureMath::placement(view ? view->center() : plat::Point{}, t, b.size, documentSize_);
  // An empty layer list is passed as null.
  setBitmapLayers(card.layers.empty() ? nullptr : &card.layers, static_cast<float>(placement.scaleWidth),
                  static_cast<float>(placement.scaleHeight));
  follower_->setFace(card.face);
  // Re-arms following from the new card's face.
  follower_->armFromFace();
  return view;
}

void VXiOS7PoseFilterView::poseSaveCenterAndTransform() {
  // The saved centre and transform are the base that gestures and setFrame work from; the follower
  // gets the same placement as its target, reduced to centre, mean scale and angle. Without a view
  // all of these are zeroed.
  if (!poseView_) {
    posePrevCenter_ = {};
    posePrevTransform_ = plat::AffineTransform{0, 0, 0, 0, 0, 0};
    follower_->saveTarget({}, 0, 0);
    return;
  }
  posePrevCenter_ = poseView_->center();
  posePrevTransform_ = poseView_->transform();
  follower_->saveTarget(posePrevCenter_, VXPoseGestureMath::meanScale(posePrevTransform_),
                        VXPoseGestureMath::angle(posePrevTransform_));
}

void VXiOS7PoseFilterView::pushPlacement(std::optional<double> angle) {
  if (!poseView_) return;
  // Placement is recomputed from the live view on each call; an angle passed in, such as the one
  // followPlace gives, replaces the one derived from the transform.
  VXPosePlacement p =
      VXPoseGestureMath::placement(poseView_->center(), poseView_->transform(), bounds().size, documentSize_);
  if (angle) p.angle = *angle;
  bitmapMoveAndScale({static_cast<float>(p.center.x), static_cast<float>(p.center.y)},
                     static_cast<float>(p.scaleWidth), static_cast<float>(p.scaleHeight), static_cast<float>(p.angle));
}

void VXiOS7PoseFilterView::setFrame(const plat::Rect& frame) {
  VXiOS7FilterView::setFrame(frame);
  // Multiplies the saved centre and transform by the new width over 320: a 640-wide frame gives k
  // = 2, so a saved centre of (160, 240) becomes (320, 480).
  const double k = frame.width() / kBaseWidth;
  posePrevCenter_ = {posePrevCenter_.x * k, posePrevCenter_.y * k};
  posePrevTransform_ = posePrevTransform_.scaled(k, k);
}

void VXiOS7PoseFilterView::onOrientationChanged(int deviceOrientation) {
  const int mapped = mappedOrientation(deviceOrientation);
  // Device values that map to the orientation already held cause no re-layout.
  if (mapped == orientation_) return;
  orientation_ = mapped;
  follower_->setPortrait(orientation_ == 1);
  if (poseView_) {
    const plat::Rect b = bounds();
    auto place = [this, b] {
      poseView_->setCenter({b.width() / 2, b.height() / 2});
      poseView_->setTransform(getViewTransform(*poseView_));
    };
    // A hidden overlay is placed at once; a visible one re-centres and refits over a 0.3 s
    // ease-out animation.
    if (isHidden()) {
      place();
    } else {
      View::beginAnimations("pose rotate");
      View::setAnimationDuration(0.3);
      View::setAnimationCurve(plat::AnimationCurve::EaseOut);
      place();
      View::commitAnimations();
    }
  }
  // Save and push come after placing, so the saved placement, follower target and preview follow
  // the new fit; with no pose view they are zeroed and pushPlacement returns early.
  poseSaveCenterAndTransform();
  pushPlacement();
  follower_->armFromFace();
}

void VXiOS7PoseFilterView::scalePose(plat::GestureState state, double& recognizerScale, plat::Point location,
                                     int touches) {
  gestures_->scalePose(state, recognizerScale, location, touches);
}

void VXiOS7PoseFilterView::rotatePose(plat::GestureState state, double& recognizerRotation, int touches) {
  gestures_->rotatePose(state, recognizerRotation, touches);
}

void VXiOS7PoseFilterView::touchesBegan(plat::Point location, int tapCount) {
  // The screen is told on every touch-down, before the gesture helper sees the touch.
  if (auto d = delegate()) {
    d->stopDownCount();
    d->closeFilterView();
  }
  gestures_->touchesBegan(location, tapCount);
}

void VXiOS7PoseFilterView::touchesMoved(plat::Point location, int tapCount) { gestures_->touchesMoved(location, tapCount); }

void VXiOS7PoseFilterView::moveEnded(plat::Point location) { gestures_->moveEnded(location); }

std::shared_ptr<plat::View> VXiOS7PoseFilterView::gesturePoseView() const { return poseView_; }

// Turning is allowed only while the preview holds a non-empty layer list.
bool VXiOS7PoseFilterView::gestureCanTurn() const {
  const Layers* layers = bitmapLayers();
  return layers && !layers->empty();
}

void VXiOS7PoseFilterView::gestureTookOver() { follower_->setFaceSupport(false); }

// A flick towards an existing neighbour: it slides in while the shown pose
// slides out the other way, unless a slide is still running.
void VXiOS7PoseFilterView::gestureFlick(bool previous) {
  // scrollFinished_ is set back to true only in swipeCompleted, so flicks during a running slide
  // are ignored.
  if (!scrollFinished_) return;
  scrollFinished_ = false;
  const plat::Rect b = bounds();
  // The completion holds only a weak reference, so a view destroyed mid-slide never runs
  // swipeCompleted; weak_from_this needs the view owned by a shared_ptr.
  std::weak_ptr<plat::View> self = weak_from_this();
  // Builds the neighbour off-screen at alpha 0 without animating; this also switches the scene's
  // layers and the follower's face to the neighbour's card.
  initNewPose(previous, false);
  follower_->setFaceSupport(false);
  auto neighbour = previous ? prevPoseView_ : nextPoseView_;
  auto old = poseView_;
  View::animate(
      0.3, 0, plat::kAnimationOptionCurveEaseOut,
      [=] {
        if (neighbour) {
          neighbour->setAlpha(1);
          neighbour->setCenter({b.width() / 2, b.height() / 2});
        }
        old->setAlpha(0);
        // The old view fades and slides 100 points past the edge on the side away from the
        // incoming neighbour.
        old->setCenter({previous ? b.width() + 100 : -100.0, old->center().y});
      },
      [self, this, previous](bool) {
        if (self.lock()) swipeCompleted(previous);
      });
}

void VXiOS7PoseFilterView::touchesBegan(const plat::TouchSet& touches, const plat::Event&) {
  // Only the first touch in the set is used; an empty set is ignored.
  if (!touches.empty()) touchesBegan(touches.front()->locationInView(this), touches.front()->tapCount());
}

void VXiOS7PoseFilterView::touchesMoved(const plat::TouchSet& touches, const plat::Event&) {
  if (!touches.empty()) touchesMoved(touches.front()->locationInView(this), touches.front()->tapCount());
}

void VXiOS7PoseFilterView::touchesEnded(const plat::TouchSet& touches, const plat::Event&) {
  if (!touches.empty()) moveEnded(touches.front()->locationInView(this));
}

void VXiOS7PoseFilterView::touchesCancelled(const plat::TouchSet& touches, const plat::Event&) {
  // Cancelled touches end the move just as ended ones do.
  if (!touches.empty()) moveEnded(touches.front()->locationInView(this));
}

void VXiOS7PoseFilterView::initNewPose(bool previous, bool animate) {
  const int n = static_cast<int>(poseArray_.size());
  // Fewer than two cards leaves no neighbour to show.
  if (n < 2) return;
  const plat::Rect b = bounds();
  if (previous) {
    removePoseView(nextPoseView_);
    removePoseView(prevPoseView_);
    // Both neighbour slots are cleared, then the requested one is built at the wrapped index: with
    // 5 cards at index 0 the previous is 4, and from 4 the next is 0. It starts 50 points beyond
    // the edge, transparent, and clearing the reload flag marks it fresh.
    prevPoseView_ = createPoseView((poseIndex_ + n - 1) % n);
    if (prevPoseView_) {
      prevPoseView_->setCenter({-50, b.height() / 2});
      prevPoseView_->setAlpha(0);
    }
    shouldReloadPrevView_ = false;
  } else {
    removePoseView(prevPoseView_);
    removePoseView(nextPoseView_);
    nextPoseView_ = createPoseView((poseIndex_ + 1) % n);
    if (nextPoseView_) {
      nextPoseView_->setCenter({b.width() + 50, b.height() / 2});
      nextPoseView_->setAlpha(0);
    }
    shouldReloadNextView_ = false;
  }
  auto neighbour = previous ? prevPoseView_ : nextPoseView_;
  // With animate it fades in and moves until its centre sits on the edge (0 or the width), half on
  // screen; the previous one takes 0.2 s, the next 0.3 s.
  if (!animate || !neighbour) return;
  View::beginAnimations("pose fadein");
  View::setAnimationDuration(previous ? 0.2 : 0.3);
  neighbour->setAlpha(1);
  neighbour->setCenter({previous ? 0.0 : b.width(), neighbour->center().y});
  View::commitAnimations();
}

void VXiOS7PoseFilterView::swipeCompleted(bool previous) {
  const int n = static_cast<int>(poseArray_.size());
  removePoseView(poseView_);
  // Steps the index with wrap-around: with 5 cards, going previous from 0 gives 4; with no cards
  // it becomes -1.
  poseIndex_ = n > 0 ? (poseIndex_ + (previous ? -1 : 1) + n) % n : -1;
  auto& neighbour = previous ? prevPoseView_ : nextPoseView_;
  bool& reload = previous ? shouldReloadPrevView_ : shouldReloadNextView_;
  // A neighbour flagged by reloadPose is rebuilt first at the new index.
  if (reload) {
    removePoseView(neighbour);
    neighbour = createPoseView(poseIndex_);
    reload = false;
  }
  poseView_ = neighbour;
  // The slot is emptied so the promoted view is held only by poseView_.
  neighbour.reset();
  // Saved placement, follower and preview are then updated from the promoted view, and the screen
  // gets the new index with -1 as category.
  poseSaveCenterAndTransform();
  follower_->armFromFace();
  pushPlacement();
  if (auto d = delegate()) d->setCameraPoseIndex(poseIndex_, -1);
  scrollFinished_ = true;
}

// Following is on only when alpha is exactly 1 and the view is not hidden; this is read here on
// the main thread and handed to the follower.
void VXiOS7PoseFilterView::updateFaceGate() { follower_->setOverlayShown(alpha() == 1.0 && !isHidden()); }

void VXiOS7PoseFilterView::switchFilter() {
  VXiOS7FilterView::switchFilter();
  follower_->armFromFace();
  updateFaceGate();
}

void VXiOS7PoseFilterView::resetFilterResource() {
  // The follower is stopped before the base releases its resources.
  follower_->setFaceSupport(false);
  follower_->stopAnimation();
  VXiOS7FilterView::resetFilterResource();
}

void VXiOS7PoseFilterView::setStillCamera(const std::shared_ptr<pix::PixStillCamera>& camera, VXCameraMode cameraMode) {
  // The old camera is unhooked first: observation ends, its delegate is cleared and the follower
  // loses the camera.
  if (stillCamera()) {
    // Focus and exposure go back to the centre before the camera is let go.
    if (!camera) resetFocus();
    stopObserving();
    stillCamera()->setDelegate({});
    follower_->setHasCamera(false);
  }
  // Any pending return-to-centre is cancelled whether or not a camera is replaced.
  cancelResetFocus();
  VXiOS7FilterView::setStillCamera(camera, cameraMode);
  if (camera) {
    startObserving(*camera);
    // shared_from_this needs the view owned by a shared_ptr; the camera is given only a weak
    // reference.
    auto self = std::dynamic_pointer_cast<VXiOS7PoseFilterView>(shared_from_this());
    camera->setDelegate(std::weak_ptr<pix::PixVideoCameraDelegate>(self));
    follower_->setFrontCamera(cameraMode == VXCameraMode::Front);
    follower_->armFromFace();
    follower_->setHasCamera(true);
    updateFaceGate();
  }
}

void VXiOS7PoseFilterView::startObserving(const pix::PixStillCamera& camera) {
  // Both this view and the device are held weakly, so a notification arriving after either is gone
  // is dropped.
  std::weak_ptr<plat::View> self = weak_from_this();
  focus_->setDevice(camera.inputCamera());
  plat::Device& device = plat::Device::current();
  orientationDevice_ = device.weak_from_this();
  auto& center = plat::NotificationCenter::defaultCenter();
  std::weak_ptr<plat::Device> weakDevice = orientationDevice_;
  orientationObserver_ = plat::ObserverHandle(
      center, center.addObserver(plat::kDeviceOrientationDidChangeNotification, &device,
                                 [self, weakDevice, this](const plat::Notification&) {
                                   auto turned = weakDevice.lock();
                                   if (self.lock() && turned) onOrientationChanged(static_cast<int>(turned->orientation()));
                                 }));
  // This begin is paired with the end in stopObserving, which reaches the device through
  // orientationDevice_.
  device.beginGeneratingDeviceOrientationNotifications();
}

void VXiOS7PoseFilterView::stopObserving() {
  focus_->setDevice(nullptr);
  orientationObserver_.reset();
  // Notifications are ended only if the device is still alive.
  if (auto device = orientationDevice_.lock()) device->endGeneratingDeviceOrientationNotifications();
  orientationDevice_.reset();
}

void VXiOS7PoseFilterView::initFocus() {
  focus_ = VXFocusTap::create(loop(), *this);
  auto tap = std::make_shared<plat::TapGestureRecognizer>();
  // The recogniser lives in this view's list, so it never outlives `this`.
  tap->addTarget(this, [this](plat::GestureRecognizer& recognizer) { clickFocus(recognizer); });
  tapGesture_ = tap;
  addGestureRecognizer(tapGesture_);
}

void VXiOS7PoseFilterView::clickFocus(plat::GestureRecognizer& recognizer) {
  // Only a finished tap focuses; began or changed reports are ignored.
  if (recognizer.state() == plat::GestureState::Ended) manualFocus(recognizer.locationInView(this));
}

void VXiOS7PoseFilterView::manualFocus(plat::Point point) { focus_->manualFocus(point); }
void VXiOS7PoseFilterView::resetFocus() { focus_->resetFocus(); }
void VXiOS7PoseFilterView::cancelResetFocus() { focus_->cancelResetFocus(); }
void VXiOS7PoseFilterView::showFocusAnimation() { focus_->showFocusAnimation(); }
void VXiOS7PoseFilterView::hideFocusAnimation() { focus_->hideFocusAnimation(); }
void VXiOS7PoseFilterView::observeValueForKeyPath(const std::string& keyPath, const plat::Value& newValue) {
  focus_->observeValueForKeyPath(keyPath, newValue);
}
const std::shared_ptr<plat::ImageView>& VXiOS7PoseFilterView::focusView() const { return focus_->focusView(); }
bool VXiOS7PoseFilterView::resetFocusPending() const { return focus_->resetFocusPending(); }

void VXiOS7PoseFilterView::willOutputSampleBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer) {
  // Runs on the camera's queue, so it goes only to the follower.
  follower_->willOutputSampleBuffer(sampleBuffer);
}

plat::Size VXiOS7PoseFilterView::followViewSize() const { return bounds().size; }
// With no pose view the follower sees the origin and a default transform.
plat::Point VXiOS7PoseFilterView::followPoseCenter() const { return poseView_ ? poseView_->center() : plat::Point{}; }
plat::AffineTransform VXiOS7PoseFilterView::followPoseTransform() const {
  return poseView_ ? poseView_->transform() : plat::AffineTransform{};
}

void VXiOS7PoseFilterView::followPlace(plat::Point center, const plat::AffineTransform& transform, double angle) {
  if (!poseView_) return;
  poseView_->setTransform(transform);
  poseView_->setCenter(center);
  // Updating the saved centre and transform makes the next gesture start from the face-driven
  // placement.
  posePrevCenter_ = center;
  posePrevTransform_ = transform;
  pushPlacement(angle);
}

}  // namespace camera

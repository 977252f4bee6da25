/*
 * Runs the camera screen's result state on the host's views. showSharePhoto lays the framed photo
 * over the canvas, slides the bars off, settles the photo tilted and adds the stars, controls and
 * music. shareBackAction reverses the slide and resumes the camera, then fadePhotoOut removes the
 * photo and calls the host's backToCapture. savePhoto logs the event and shows the progress box,
 * writePhoto stamps the watermark and writes to the album, and savePhotoFinish reports on a later
 * turn. shareToSocial makes the share copy from the same stamped photo. Each delayed step and
 * animation completion holds the screen weakly, so a destroyed screen ends the chain.
 */
#include "camera/VXCameraResultScreen.h"

#include <cmath>

#include "analytics/AnalyticsEvents.h"
#include "camera/VXCameraGeometry.h"
#include "camera/VXCameraSettings.h"
#include "camera/VXStarView.h"
#include "camera/detail/CameraText.h"
#include "kit/VXAppDelegateServices.h"
#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXMessageBoxMotion.h"
#include "platform/core/Format.h"
#include "platform/core/HeldPath.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/store/Locale.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "share/ShareProgressService.h"
#include "share/SharingService.h"

namespace camera {

using detail::cameraText;

namespace {

// The photo's pose on the result screen before it settles: turned like the
// phone for a landscape photo, scaled to the preview's height.
plat::AffineTransform landscapePose(int orient, double previewHeight, double photoHeight) {
  // Only orientations 3 and 4 get a turn. A portrait photo, or a photo view with no height, starts
  // untransformed, and the height check keeps the division below from dividing by zero.
  if ((orient != 3 && orient != 4) || photoHeight <= 0) return plat::AffineTransform::identity();
  // A 480-point preview and a 320-point photo view give s = 1.5.
  const double s = previewHeight / photoHeight;
  // Orientation 4 turns by -π/2 and orientation 3 by +π/2, after the same scaling.
  return plat::AffineTransform::scaling(s, s).concat(plat::AffineTransform::rotation(orient == 4 ? -M_PI / 2 : M_PI / 2));
}

}  // namespace

// The constructor is private, so the screen is wrapped in a shared_ptr here. weak_from_this, which
// every delayed step relies on, would be empty if the screen were not owned this way.
std::shared_ptr<VXCameraResultScreen> VXCameraResultScreen::create(VXCameraResultHost& host, plat::RunLoop& loop,
                                                                   Services services, bool watermarkEnable) {
  return std::shared_ptr<VXCameraResultScreen>(
      new VXCameraResultScreen(host, loop, std::move(services), watermarkEnable));
}

VXCameraResultScreen::VXCameraResultScreen(VXCameraResultHost& host, plat::RunLoop& loop, Services services,
                                           bool watermarkEnable)
    : host_(host), loop_(loop), services_(std::move(services)), watermarkEnable_(watermarkEnable) {}

// Requires rawImage_: its size sets the photo rect, and the frame view is that rect grown by 15
// points on every side. Both views are made only when absent; shareBackAction and fadePhotoOut
// drop them, so each photo gets a new pair.
void VXCameraResultScreen::addImageFrameView() {
  const plat::Rect r = VXCameraGeometry::resultPhotoFrame(rawImage_->width(), rawImage_->height(),
                                                          kit::VXCommonClass::isTallScreen());
  plat::View& canvas = host_.resultCanvas();
  if (!frameImageView_) {
    frameImageView_ = std::make_shared<plat::ImageView>(
        plat::Rect(r.x() - 15, r.y() - 15, r.width() + 30, r.height() + 30));
    frameImageView_->setImage(kit::VXBundleImage::named("share_frame.png"));
    canvas.addSubview(frameImageView_);
  }
  if (!photoImageView_) {
    photoImageView_ = std::make_shared<plat::ImageView>(r);
    photoImageView_->setClipsToBounds(true);
    photoImageView_->setContentMode(plat::ContentMode::ScaleAspectFill);
    canvas.addSubview(photoImageView_);
  }
  // When the photo view already existed and only the frame was just added, the frame would cover
  // the photo without this.
  canvas.bringSubviewToFront(photoImageView_.get());
}

void VXCameraResultScreen::showSharePhoto() {
  if (!rawImage_) return;
  plat::View* top = host_.resultTopBar();
  plat::View& bottom = host_.resultBottomBar();
  plat::View& preview = host_.resultPreview();
  // The resting centres are kept so shareBackAction can put the bars back. There is no top bar in
  // library mode, and then centertop_ keeps its old value.
  if (top) centertop_ = top->center();
  centerbottom_ = bottom.center();
  addImageFrameView();
  const int w = rawImage_->width(), h = rawImage_->height();
  // Photos wider than 800 pixels are shown from a copy 800 wide with the same aspect: 3264×2448
  // becomes 800×600. rawImage_ itself stays full size for saving and sharing.
  photoImageView_->setImage(w <= 800 ? rawImage_
                                     : kit::VXCommonClass::resizeImage(*rawImage_, 800,
                                                                      static_cast<int>(double(h) / w * 800)));
  preview.setHidden(true);
  host_.resultPreviewShown(false);
  const int orient = host_.photoFacts().orientation;
  // The photo starts turned like the phone for a landscape shot, so it seems to come straight off
  // the preview before settling upright.
  const plat::AffineTransform start = landscapePose(orient, preview.frame().height(), photoImageView_->bounds().height());
  photoImageView_->setTransform(start);
  frameImageView_->setTransform(start);
  const bool landscape = orient == 3 || orient == 4;
  std::weak_ptr<VXCameraResultScreen> weak = weak_from_this();
  plat::View::animate(
      0.25, 0, plat::kAnimationOptionCurveEaseOut,
      [this, top, &bottom] {
        // The bottom bar drops by its own height. The top bar's centre goes half its height above
        // the top edge, which puts it fully off screen.
        bottom.setCenter({centerbottom_.x, centerbottom_.y + bottom.frame().height()});
        if (top) top->setCenter({centertop_.x, -top->frame().height() / 2});
      },
      [weak, landscape](bool) {
        auto self = weak.lock();
        if (!self || !self->photoImageView_) return;
        // Landscape photos settle slightly larger (0.85 against 0.8), and both tilt by -0.0524
        // radians, about 3 degrees.
        const double s = landscape ? 0.85 : 0.8;
        const auto settled = plat::AffineTransform::scaling(s, s).concat(plat::AffineTransform::rotation(-0.0524));
        plat::View::animate(
            0.25, 0, plat::kAnimationOptionCurveEaseOut,
            [self, settled] {
              self->photoImageView_->setTransform(settled);
              self->frameImageView_->setTransform(settled);
            },
            [weak](bool) {
              auto self = weak.lock();
              if (!self) return;
              // Controls stay disabled, as the host left them, until both animations have
              // finished.
              self->addStartView(3);
              self->host_.enableAllControls(true);
              self->startPlaySound(true);
            });
      });
}

void VXCameraResultScreen::addStartView(int count) {
  // A new row for every photo: the last one was flown out and hidden.
  if (scoreView_) scoreView_->removeFromSuperview();
  // With no photo view the star row is only 40 points tall, at the canvas top.
  const double top = photoImageView_ ? photoImageView_->frame().y() : 0;
  scoreView_ = std::make_shared<VXStarView>(plat::Rect(0, 0, 320, top + 40));
  // Taps pass through the star row to the views beneath it.
  scoreView_->setUserInteractionEnabled(false);
  host_.resultCanvas().addSubview(scoreView_);
  scoreView_->showStarAnimation(count);
}

// Redraws the full photo into an opaque scale-1 context. The Copy blend writes the photo's pixels
// as they are, and the Normal blend lets the mark's alpha blend over them. rawImage_ is replaced,
// so every later save and share copy carries the stamp, and the flag stops a second stamp. If the
// mark image is missing, the photo is redrawn unmarked but still counts as processed.
void VXCameraResultScreen::processWatermark() {
  if (!rawImage_) return;
  const int w = rawImage_->width(), h = rawImage_->height();
  plat::GraphicsContext gc(plat::Size{double(w), double(h)}, 1.0, /*opaque=*/true);
  gc.setInterpolationQuality(plat::InterpolationQuality::High);
  gc.setBlendMode(plat::BlendMode::Copy);
  gc.drawImage(plat::Rect(0, 0, w, h), *rawImage_);
  gc.setBlendMode(plat::BlendMode::Normal);
  if (auto mark = kit::VXBundleImage::named("camera_watermark.png"))
    gc.drawImage(VXCameraGeometry::watermarkRect(w, h, mark->size().width, mark->size().height), *mark);
  rawImage_ = gc.makeImage();
  watermarkProcessed_ = true;
}

void VXCameraResultScreen::savePhoto() {
  // The facts are read at tap time. Camera position and flash are logged only for captured photos,
  // not for library edits, and an empty country code is logged as "Unknown".
  const VXCameraPhotoFacts facts = host_.photoFacts();
  const std::string country = plat::Locale::current().countryCode();
  plat::Dictionary parameters{{"FilterColor", plat::Value(std::to_string(facts.filterType))},
                              {"Pose ID", plat::Value(facts.poseId)},
                              {"Country", plat::Value(country.empty() ? "Unknown" : country)}};
  if (!facts.library) {
    parameters["CameraPosition"] = plat::Value(facts.frontCamera ? "Front" : "Back");
    parameters["FlashMode"] = plat::Value(facts.flashName);
  }
  analytics::analyticsEvents()->logEvent(facts.library ? "Edit Photo" : "Take Photo", parameters);
  // The box comes first, as the tap lands. Stamping and writing a full-size
  // photo hold the main thread for a second or more, so they wait until the
  // box has dropped in and the screen has drawn it with its text.
  services_.progress->showUpdateProgress(cameraText("Saving..."));
  // The delay equals the box's drop-in duration. If the screen is gone by then, nothing is
  // written.
  loop_.performAfter<VXCameraResultScreen>(kit::VXMessageBoxMotion::kDropInDuration, weak_from_this(),
                                           [](VXCameraResultScreen& self) { self.writePhoto(); });
}

void VXCameraResultScreen::writePhoto() {
  // Stamping happens here, not in savePhoto, so the slow drawing comes after the box is shown.
  if (watermarkEnable_ && !watermarkProcessed_) processWatermark();
  std::optional<plat::Error> error;
  // With no photo, a write-failed album error is made so the box still gets an answer instead of
  // spinning.
  if (!rawImage_) {
    error = plat::Error::withDescription(plat::kPhotoAlbumErrorDomain, plat::PhotoAlbumErrorWriteFailed, "no photo");
  } else {
    auto saved = services_.album->saveImage(*rawImage_);
    if (saved) lastSavedPhoto_ = *saved;
    else error = saved.error();
  }
  // The album answers later, as the phone's does.
  loop_.performAfter<VXCameraResultScreen>(0, weak_from_this(),
                                           [error](VXCameraResultScreen& self) { self.savePhotoFinish(error); });
}

// A failed save says why in the box the tap opened, closable as before:
// the file system's own reason ("No space left on device") and the album
// folder it could not write, where the phone pointed to its privacy
// settings. The log gets the whole error, the photo's file included.
void VXCameraResultScreen::savePhotoFinish(const std::optional<plat::Error>& error) {
  if (!error) {
    // On success the box is simply closed. lastSavedPhoto_ was already set in writePhoto.
    services_.progress->progressFinished();
    return;
  }
  plat::Log::write("VXCameraResultScreen: the photo was not saved: " + error->localizedDescription());
  const auto reason = error->userInfo().find(plat::kLocalizedFailureReasonKey);
  // The failure reason is used only when it is present and a string. Otherwise the error's
  // description fills the second placeholder, after the album folder's shown name.
  const bool hasReason = reason != error->userInfo().end() && reason->second.isString();
  services_.progress->updateMessage(plat::format(cameraText("Couldn't save photos to %@: %@."),
                                                 services_.album->folder().shown(),
                                                 hasReason ? reason->second.asString() : error->localizedDescription()),
                                    true);
}

void VXCameraResultScreen::shareToSocial() {
  if (!rawImage_) return;
  // Stamping first makes the share copy carry the same watermark as the saved photo. Either path
  // leaves watermarkProcessed_ set, so the stamp is applied only once.
  if (watermarkEnable_ && !watermarkProcessed_) processWatermark();
  // The share copy is made once per photo and reused on later taps until clearPhoto drops it.
  if (!shareImage_) {
    const VXPixelSize size = VXCameraGeometry::shareSize(rawImage_->width(), rawImage_->height());
    if (size.width == rawImage_->width() && size.height == rawImage_->height()) {
      shareImage_ = rawImage_;
    } else {
      const int m = VXCameraGeometry::shareCropMargin(size);
      plat::GraphicsContext gc(plat::Size{double(size.width), double(size.height)}, 1.0, /*opaque=*/true);
      gc.setInterpolationQuality(plat::InterpolationQuality::High);
      // The whole photo is scaled to the share size plus m in each dimension and drawn starting m
      // pixels above and left of the canvas. Its right and bottom edges meet the canvas edges, so
      // a strip m wide is cut only from the left and top.
      gc.drawImage(plat::Rect(-m, -m, size.width + m, size.height + m), *rawImage_);
      shareImage_ = gc.makeImage();
    }
  }
  // Without a sharing service the copy is still made and kept in shareImage_.
  if (!services_.sharing) return;
  const VXCameraPhotoFacts facts = host_.photoFacts();
  share::SharePhoto photo;
  photo.image = shareImage_;
  photo.poseId = facts.poseId;
  photo.pgpPath = facts.pgpPath;
  photo.clipBounds = VXCameraGeometry::shareClipBounds({shareImage_->width(), shareImage_->height()});
  services_.sharing->showSharePanel(photo);
}

void VXCameraResultScreen::shareBackAction() {
  // A photo view is the sign that the result state is showing. Without one, nothing is animated.
  if (!photoImageView_) return;
  host_.enableAllControls(false);
  if (scoreView_) scoreView_->hideStarAnimation();
  plat::View& canvas = host_.resultCanvas();
  plat::View* top = host_.resultTopBar();
  plat::View& bottom = host_.resultBottomBar();
  plat::View& preview = host_.resultPreview();
  // The bars are unhidden and raised above the photo so they slide back in over it.
  for (plat::View* bar : {top, &bottom}) {
    if (!bar) continue;
    bar->setHidden(false);
    canvas.bringSubviewToFront(bar);
  }
  // The photo returns to its starting pose, so a landscape photo turns back like the phone.
  const plat::AffineTransform back =
      landscapePose(host_.photoFacts().orientation, preview.frame().height(), photoImageView_->bounds().height());
  std::weak_ptr<VXCameraResultScreen> weak = weak_from_this();
  plat::View::animate(
      0.25, 0, plat::kAnimationOptionCurveEaseOut,
      [this, back, top, &bottom, &preview] {
        photoImageView_->setTransform(back);
        frameImageView_->setTransform(back);
        preview.setAlpha(1);
        if (top) top->setCenter(centertop_);
        bottom.setCenter(centerbottom_);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (self->scoreView_) self->scoreView_->removeFromSuperview();
        self->scoreView_.reset();
        if (self->frameImageView_) self->frameImageView_->removeFromSuperview();
        self->frameImageView_.reset();
        // The preview is unhidden only after the animation; it had alpha 1 restored during it.
        self->host_.resultPreview().setHidden(false);
        self->host_.resultPreviewShown(true);
        self->host_.resumeCamera();
        // The fade waits 0.1 s on slow devices and 0.05 s otherwise.
        self->loop_.performAfter<VXCameraResultScreen>(self->host_.resultSlowDevice() ? 0.1 : 0.05, weak,
                                                       [](VXCameraResultScreen& self) { self.fadePhotoOut(); });
      });
}

void VXCameraResultScreen::fadePhotoOut() {
  // A local strong copy lets the animation block reach the view without capturing the screen.
  auto photo = photoImageView_;
  if (!photo) return;
  std::weak_ptr<VXCameraResultScreen> weak = weak_from_this();
  plat::View::animate(
      0.15, 0, plat::kAnimationOptionCurveEaseOut, [photo] { photo->setAlpha(0); },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (self->photoImageView_) self->photoImageView_->removeFromSuperview();
        self->photoImageView_.reset();
        self->startPlaySound(false);
        // The host is told only after the photo view is removed and the music paused.
        self->host_.backToCapture();
      });
}

void VXCameraResultScreen::clearPhoto() {
  // Resetting the flag lets the next photo be stamped. Views and lastSavedPhoto_ are left as they
  // are.
  rawImage_.reset();
  shareImage_.reset();
  watermarkProcessed_ = false;
}

void VXCameraResultScreen::startPlaySound(bool play) {
  // With "soundOff" set, the music is neither started nor paused.
  if (plat::UserDefaults::standard().boolForKey(kSoundOffKey)) return;
  auto* delegate = kit::VXAppDelegateServices::shared();
  if (!delegate) return;
  if (play) delegate->playMusic();
  else delegate->pauseMusic();
}

}  // namespace camera

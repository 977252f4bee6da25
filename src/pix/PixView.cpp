/*
 * Receives filtered frames as a pipeline input and turns each one into pixels for the UI, doing
 * all GL work inside blocking dispatches to the context queue. newFrameReadyAtTime picks one of
 * three routes per frame: a set surface handler gets a premultiplied, blue-first readback into a
 * pooled image; otherwise an identity frame is read straight from the input texture; otherwise the
 * quad is drawn into the display renderbuffer and read back by presentFramebuffer. Both readbacks
 * to a PixImage go through deliverFrame. frameMutex_ guards only what other threads touch
 * (handlers, the frame, the last surface), while GL objects, geometry and the pool are used on the
 * context queue.
 */
#include "pix/PixView.h"

#include <atomic>
#include <cstring>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixFilter.h"
#include "pix/PixImageConversion.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gl/QuadDraw.h"
#include "platform/gl/ScopedNearestSampling.h"
#include "platform/gl/TextureReadback.h"
#include "platform/gfx/Image.h"

namespace pix {

namespace {
// Row t = 0 is the frame's top row, so mode 0 is already upright on screen.
// Mode 6 samples (1 - y, 1 - x): the horizontally flipped variant of mode 2.
const GLfloat kViewCoordinates[8][8] = {
    {0, 1, 1, 1, 0, 0, 1, 0},  // none
    {0, 0, 0, 1, 1, 0, 1, 1},  // left
    {1, 1, 1, 0, 0, 1, 0, 0},  // right
    {0, 0, 1, 0, 0, 1, 1, 1},  // flip vertical
    {1, 1, 0, 1, 1, 0, 0, 0},  // flip horizontal
    {1, 0, 1, 1, 0, 0, 0, 1},  // right, flip vertical
    {0, 1, 0, 0, 1, 1, 1, 0},  // right, flip horizontal
    {1, 0, 0, 0, 1, 1, 0, 1},  // 180
};

// The view's last pass for the UI: Cairo wants premultiplied pixels whose
// bytes in memory are B, G, R, A, which is what reading RGBA back gives when
// the pass writes (b, g, r) times alpha.
const char* const kSurfaceFragmentShaderString =
    "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; void main() { "
    "mediump vec4 color = texture2D(inputImageTexture, textureCoordinate); "
    "gl_FragColor = vec4(color.bgr * color.a, color.a); }";

// Surfaces a view keeps: the one being shown, one on its way to the main
// loop and one being written cover a main loop a frame behind.
constexpr size_t kSurfacePoolSize = 4;
}  // namespace

// Indexes the table by the enum's value, so the rotation modes must stay numbered 0 to 7 in the
// table's row order.
const GLfloat* PixView::textureCoordinatesForRotation(PixRotationMode mode) {
  VX_ASSERT(mode >= 0 && mode <= 7, "PixView::textureCoordinatesForRotation: invalid rotation mode");
  return kViewCoordinates[mode];
}

// Blocks until the program is set up and the first framebuffer exists; the caller's thread waits
// on the context queue.
PixView::PixView(PixSize frameSize, float contentScaleFactor) : bounds_(frameSize), contentScale_(contentScaleFactor) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    displayProgram_ = PixContext::sharedImageProcessingContext().programForVertexShaderString(
        kPixVertexShaderString, kPixPassthroughFragmentShaderString);
    // The program comes from the shared context and may already be linked for another view, so
    // attributes are bound and linked only the first time.
    if (!displayProgram_->initialized()) {
      displayProgram_->addAttribute("position");
      displayProgram_->addAttribute("inputTextureCoordinate");
      displayProgram_->linkOrAbort();
    }
    displayPositionAttribute_ = static_cast<GLint>(displayProgram_->attributeIndex("position"));
    displayTextureCoordinateAttribute_ = static_cast<GLint>(displayProgram_->attributeIndex("inputTextureCoordinate"));
    displayInputTextureUniform_ = displayProgram_->uniformIndex("inputImageTexture");
    PixContext::setActiveShaderProgram(displayProgram_);
    glEnableVertexAttribArray(static_cast<GLuint>(displayPositionAttribute_));
    glEnableVertexAttribArray(static_cast<GLuint>(displayTextureCoordinateAttribute_));
    // Built from the constructor's bounds; with a zero size no framebuffer survives and
    // newFrameReadyAtTime tries again on each frame.
    createDisplayFramebuffer();
  });
}

PixView::~PixView() {
  // Runs on the context queue so the GL objects are released with the processing context current.
  dispatchSyncOnContextQueue([&] { destroyDisplayFramebuffer(); });
}

void PixView::setFrameSize(PixSize frameSize) {
  bounds_ = frameSize;
  // bounds_ is updated even for a zero size, and only a size with both sides zero skips the
  // rebuild; {0, 100} still rebuilds and ends with no framebuffer.
  if (frameSize.width == 0 && frameSize.height == 0) return;
  dispatchSyncOnContextQueue([&] {
    destroyDisplayFramebuffer();
    createDisplayFramebuffer();
    // The quad's scale depends on the bounds' aspect ratio, so it is recomputed after every
    // resize.
    recalculateViewGeometry();
  });
}

void PixView::createDisplayFramebuffer() {
  PixContext::useImageProcessingContext();
  displayFramebuffer_ = plat::GlFramebuffer::make();
  glBindFramebuffer(GL_FRAMEBUFFER, displayFramebuffer_.get());
  displayRenderbuffer_ = plat::GlRenderbuffer::make();
  glBindRenderbuffer(GL_RENDERBUFFER, displayRenderbuffer_.get());
  // Pixel size is points times scale, truncated: 100.3 points at scale 1.5 gives 150.45, so 150
  // pixels.
  const GLsizei width = static_cast<GLsizei>(bounds_.width * contentScale_);
  const GLsizei height = static_cast<GLsizei>(bounds_.height * contentScale_);
  // With no storage the renderbuffer reports zero width and height, which the check below turns
  // into an absent framebuffer.
  if (width > 0 && height > 0) glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  GLint backingWidth = 0, backingHeight = 0;
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight);
  // Leaves displayFramebuffer_ empty; the present and frame paths test it before touching GL.
  if (backingWidth == 0 || backingHeight == 0) {
    destroyDisplayFramebuffer();
    return;
  }
  // Taken from what GL reports rather than the requested size, so viewport and readback match the
  // real storage.
  sizeInPixels_ = {static_cast<float>(backingWidth), static_cast<float>(backingHeight)};
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, displayRenderbuffer_.get());
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    plat::assertionFailed(plat::format("Failure with display framebuffer generation for display of size: %f, %f",
                                       bounds_.width, bounds_.height));
}

void PixView::destroyDisplayFramebuffer() {
  PixContext::useImageProcessingContext();
  // The identity-path framebuffer goes too, so it is made again on its next use.
  inputReadFramebuffer_.reset();
  displayFramebuffer_.reset();
  displayRenderbuffer_.reset();
}

void PixView::setDisplayFramebuffer() {
  if (!displayFramebuffer_) createDisplayFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, displayFramebuffer_.get());
  // The viewport covers the whole renderbuffer; drawing through setDisplayFramebuffer keeps the
  // quad in view-pixel space.
  glViewport(0, 0, static_cast<GLsizei>(sizeInPixels_.width), static_cast<GLsizei>(sizeInPixels_.height));
}

// Reads the renderbuffer back into the view's frame. glReadPixels starts at
// the bottom row, so rows are swapped in place to make the frame upright.
void PixView::presentFramebuffer() {
  if (!displayFramebuffer_) return;
  const int width = static_cast<int>(sizeInPixels_.width), height = static_cast<int>(sizeInPixels_.height);
  // The readback runs inside deliverFrame, under frameMutex_, so currentFrame never copies a
  // half-written frame.
  deliverFrame(width, height, [&](PixImage& frame) {
    glBindFramebuffer(GL_FRAMEBUFFER, displayFramebuffer_.get());
    glBindRenderbuffer(GL_RENDERBUFFER, displayRenderbuffer_.get());
    PixContext::sharedImageProcessingContext().presentBufferForDisplay(frame);
  });
}

// The frame is reallocated only when the size changes, so handlers see the same buffer from frame
// to frame.
void PixView::deliverFrame(int width, int height, const std::function<void(PixImage&)>& read) {
  std::unique_lock<std::mutex> lock(frameMutex_);
  if (!frame_ || frame_->width() != width || frame_->height() != height)
    frame_ = std::make_unique<PixImage>(width, height);
  read(*frame_);
  PresentHandler handler = presentHandler_;
  // The handler is copied under the lock and called after it is released; a handler that calls
  // currentFrame or setPresentHandler would otherwise block on the non-recursive mutex.
  lock.unlock();
  // Only this queue writes the frame, so the handler may read it unlocked.
  if (handler) handler(*frame_);
}

bool PixView::presentsFromInputTexture() const {
  // A zero texture means no input was ever set; a zero pixel size means no framebuffer was ever
  // made.
  return inputRotation_ == PixRotationNone && !sizeInPixels_.isZero() && inputImageSize_ == sizeInPixels_ &&
         PixFilter::coversWholeFrame(imageVertices_) && inputTextureForDisplay_ != 0;
}

// The scale factors shrink or grow the clip-space quad, which spans -1 to 1 at scale 1. With a
// fitted size of 800x450 in 800x800 bounds, PreserveAspectRatio gives x = 1, y = 0.5625, so the
// picture fills the width and the middle of the height; Stretch keeps 1 and 1.
void PixView::recalculateViewGeometry() {
  dispatchSyncOnContextQueue([&] {
    PixSize fitted = aspectFitSize(inputImageSize_, bounds_);
    float x = 1.0f, y = 1.0f;
    switch (fillMode_) {
      case PixViewFillMode::PreserveAspectRatio:
        x = fitted.width / bounds_.width;
        y = fitted.height / bounds_.height;
        break;
      case PixViewFillMode::PreserveAspectRatioAndFill:
        x = bounds_.height / fitted.height;
        y = bounds_.width / fitted.width;
        break;
      default:
        break;
    }
    // Strip order bottom-left, bottom-right, top-left, top-right, matching the texture-coordinate
    // rows.
    const GLfloat vertices[8] = {-x, -y, x, -y, -x, y, x, y};
    std::memcpy(imageVertices_, vertices, sizeof(vertices));
  });
}

// Only stored; it takes effect at the next frame's clear.
void PixView::setBackgroundColor(float red, float green, float blue, float alpha) {
  backgroundColorRed_ = red;
  backgroundColorGreen_ = green;
  backgroundColorBlue_ = blue;
  backgroundColorAlpha_ = alpha;
}

void PixView::newFrameReadyAtTime(const plat::MediaTime&, int) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    if (!displayFramebuffer_) createDisplayFramebuffer();
    // A zero-sized view still has no framebuffer here, and the frame is dropped.
    if (!displayFramebuffer_) return;
    SurfaceHandler toSurface;
    {
      // setSurfaceHandler may run on another thread, so the handler is copied under the lock and
      // used outside it.
      std::lock_guard<std::mutex> lock(frameMutex_);
      toSurface = surfaceHandler_;
    }
    if (toSurface) {
      presentToSurface(toSurface);
      return;
    }
    // If binding the texture for reading fails, control falls through to the full draw.
    if (presentsFromInputTexture() && plat::bindTextureForReading(inputReadFramebuffer_, inputTextureForDisplay_)) {
      const int width = static_cast<int>(sizeInPixels_.width), height = static_cast<int>(sizeInPixels_.height);
      deliverFrame(width, height, [&](PixImage& frame) { plat::readBoundPixels(width, height, frame.data()); });
      return;
    }
    PixContext::setActiveShaderProgram(displayProgram_);
    setDisplayFramebuffer();
    glClearColor(backgroundColorRed_, backgroundColorGreen_, backgroundColorBlue_, backgroundColorAlpha_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Texture unit 4 is used for the input, and the sampler uniform below is set to the same unit.
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, inputTextureForDisplay_);
    const bool oneToOne = inputImageSize_ == sizeInPixels_ && PixFilter::coversWholeFrame(imageVertices_);
    // Nearest sampling is requested only when each output pixel lands on one input texel, so the
    // draw copies texels exactly.
    plat::ScopedNearestSampling nearest(inputTextureForDisplay_, oneToOne);
    glUniform1i(displayInputTextureUniform_, 4);
    plat::drawQuad(displayPositionAttribute_, imageVertices_, displayTextureCoordinateAttribute_,
                   textureCoordinatesForRotation(inputRotation_));
    // Draw and readback run in the same dispatch, so the renderbuffer still holds this frame when
    // it is read.
    presentFramebuffer();
  });
}

void PixView::presentToSurface(const SurfaceHandler& handler) {
  // The surface program is made on the first surface frame only, so views that never set a surface
  // handler never build it.
  if (!surfaceProgram_) {
    surfaceProgram_ = PixContext::sharedImageProcessingContext().programForVertexShaderString(
        kPixVertexShaderString, kSurfaceFragmentShaderString);
    if (!surfaceProgram_->initialized()) {
      surfaceProgram_->addAttribute("position");
      surfaceProgram_->addAttribute("inputTextureCoordinate");
      surfaceProgram_->linkOrAbort();
    }
    surfacePositionAttribute_ = static_cast<GLint>(surfaceProgram_->attributeIndex("position"));
    surfaceTextureCoordinateAttribute_ = static_cast<GLint>(surfaceProgram_->attributeIndex("inputTextureCoordinate"));
    surfaceInputTextureUniform_ = surfaceProgram_->uniformIndex("inputImageTexture");
  }
  PixContext::setActiveShaderProgram(surfaceProgram_);
  setDisplayFramebuffer();
  // The clear colour as the pass writes colours: premultiplied, blue first.
  const float a = backgroundColorAlpha_;
  // A background of (1, 0, 0, 0.5) clears to (0, 0, 0.5, 0.5), so the red byte, third in memory,
  // comes out about 128.
  glClearColor(backgroundColorBlue_ * a, backgroundColorGreen_ * a, backgroundColorRed_ * a, a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, inputTextureForDisplay_);
  const bool oneToOne = inputImageSize_ == sizeInPixels_ && PixFilter::coversWholeFrame(imageVertices_);
  plat::ScopedNearestSampling nearest(inputTextureForDisplay_, oneToOne);
  glUniform1i(surfaceInputTextureUniform_, 4);
  // Drawn upside down: read back from the bottom row up, the rows come out
  // top first, as a surface holds them.
  GLfloat flipped[8];
  // Odd indices are the y values: {-1,-1, 1,-1, -1,1, 1,1} becomes {-1,1, 1,1, -1,-1, 1,-1}.
  for (int i = 0; i < 8; ++i) flipped[i] = (i % 2) ? -imageVertices_[i] : imageVertices_[i];
  plat::drawQuad(surfacePositionAttribute_, flipped, surfaceTextureCoordinateAttribute_,
                 textureCoordinatesForRotation(inputRotation_));
  const int width = static_cast<int>(sizeInPixels_.width), height = static_cast<int>(sizeInPixels_.height);
  std::shared_ptr<plat::Image> surface = freeSurface(width, height);
  VX_ASSERT(surface->stride() == width * 4, "PixView::presentToSurface: surface rows are padded");
  // Rows of width times 4 bytes are always a multiple of 4, so GL adds no padding and fills the
  // surface row for row.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, surface->mutableData());
  // Called after its bytes are written directly through mutableData.
  surface->markDirty();
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    // lastSurface_ is a second holder, so the surface just shown is not picked by freeSurface on
    // the next frame.
    lastSurface_ = surface;
  }
  // Called outside the lock, like the present handler.
  handler(surface);
}

std::shared_ptr<plat::Image> PixView::freeSurface(int width, int height) {
  // After a resize, every pooled surface of the old size is dropped at once.
  std::erase_if(surfaces_, [&](const std::shared_ptr<plat::Image>& s) {
    return s->width() != width || s->height() != height;
  });
  for (const auto& s : surfaces_) {
    // A count of 1 means only the pool holds it: the handler, lastSurface_ and the UI have all let
    // go.
    if (s.use_count() == 1) {
      // The last holder let go on another thread: see its reads done first.
      std::atomic_thread_fence(std::memory_order_acquire);
      return s;
    }
  }
  auto surface = plat::Image::create(width, height, contentScale_);
  // Past the pool, a main loop that fell far behind gets surfaces of its own.
  if (surfaces_.size() < kSurfacePoolSize) surfaces_.push_back(surface);
  return surface;
}

void PixView::setInputSize(PixSize size, int) {
  dispatchSyncOnContextQueue([&] {
    // The stored size is in display orientation: 1920x1080 under a quarter turn becomes 1080x1920,
    // so the rotation must be set before the size.
    PixSize rotated = isQuarterTurn(inputRotation_) ? PixSize{size.height, size.width} : size;
    // An unchanged size skips the geometry update.
    if (rotated == inputImageSize_) return;
    inputImageSize_ = rotated;
    recalculateViewGeometry();
  });
}

PixSize PixView::sizeInPixels() const {
  // Before any framebuffer exists the size comes from bounds times scale, untruncated.
  if (sizeInPixels_.isZero()) return {bounds_.width * contentScale_, bounds_.height * contentScale_};
  return sizeInPixels_;
}

void PixView::setFillMode(PixViewFillMode mode) {
  fillMode_ = mode;
  // The new mode takes effect on the next frame.
  recalculateViewGeometry();
}

void PixView::setPresentHandler(PresentHandler handler) {
  // Guarded because newFrameReadyAtTime copies the handlers on the context queue.
  std::lock_guard<std::mutex> lock(frameMutex_);
  presentHandler_ = std::move(handler);
}

void PixView::setSurfaceHandler(SurfaceHandler handler) {
  std::lock_guard<std::mutex> lock(frameMutex_);
  surfaceHandler_ = std::move(handler);
}

std::shared_ptr<PixImage> PixView::currentFrame() const {
  std::unique_lock<std::mutex> lock(frameMutex_);
  // In surface mode frame_ is not updated, so the copy comes from the last surface.
  if (surfaceHandler_) {
    // Held here, the surface is not written again while it is copied.
    std::shared_ptr<plat::Image> surface = lastSurface_;
    lock.unlock();
    if (!surface) return nullptr;
    auto frame = pixImageFromImage(*surface);
    frame->setScale(1.0f);
    return frame;
  }
  if (!frame_) return nullptr;
  // Copied while the lock is held, since deliverFrame writes frame_ under the same lock.
  return std::make_shared<PixImage>(*frame_);
}

}  // namespace pix

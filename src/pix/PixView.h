#pragma once
// The pipeline's on-screen sink. It draws each frame it receives as one
// textured quad into its own offscreen colour renderbuffer of the view's
// pixel size (fill mode and the source's rotation applied), then presents by
// reading the picture back into a frame: an upright RGBA bitmap that the UI
// compositor draws. When that draw would be an identity copy (input of the
// view's pixel size, no rotation, the quad over the whole frame) the view
// skips it and reads the frame straight from its input texture, whose rows
// already come out upright. The present handler runs on the context queue with the
// view's own frame buffer (reused from frame to frame); `currentFrame()`
// returns a copy from any thread.
//
// A view that feeds the UI compositor sets a surface handler instead: then
// the view's last pass itself writes premultiplied pixels in Cairo's byte
// order, upright, and they are read straight into an image surface that is
// used again once nobody holds it, with no pass over the pixels on the CPU
// and no allocation per frame.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "pix/PixImage.h"
#include "pix/PixInput.h"
#include "platform/gl/GlObject.h"

namespace plat {
class Image;
}

namespace pix {

class GLProgram;

enum class PixViewFillMode : int { Stretch = 0, PreserveAspectRatio = 1, PreserveAspectRatioAndFill = 2 };

class PixView : public PixInput {
 public:
  using PresentHandler = std::function<void(const PixImage& frame)>;
  // Runs on the context queue with the frame's surface; the view writes into
  // it again only after every holder has let go of it.
  using SurfaceHandler = std::function<void(const std::shared_ptr<plat::Image>& frame)>;

  // `frameSize` in points; `contentScaleFactor` pixels per point.
  explicit PixView(PixSize frameSize, float contentScaleFactor = 1.0f);
  ~PixView() override;
  PixView(const PixView&) = delete;
  PixView& operator=(const PixView&) = delete;

  // The view's texture-coordinate row for a rotation mode (eight floats, in
  // the order bottom-left, bottom-right, top-left, top-right).
  static const GLfloat* textureCoordinatesForRotation(PixRotationMode mode);

  // Resizing rebuilds the renderbuffer (blocks until done); a zero size is ignored.
  void setFrameSize(PixSize frameSize);
  PixSize frameSize() const { return bounds_; }
  float contentScaleFactor() const { return contentScale_; }

  void createDisplayFramebuffer();
  void destroyDisplayFramebuffer();
  void setDisplayFramebuffer();
  void presentFramebuffer();
  // Whether the next frame is read straight from the input texture.
  bool presentsFromInputTexture() const;
  void recalculateViewGeometry();
  void setBackgroundColor(float red, float green, float blue, float alpha);

  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  int nextAvailableTextureIndex() override { return 0; }
  void setInputTexture(GLuint texture, int) override { inputTextureForDisplay_ = texture; }
  void setInputRotation(PixRotationMode rotation, int) override { inputRotation_ = rotation; }
  void setInputSize(PixSize size, int textureIndex) override;
  PixSize maximumOutputSize() override { return {bounds_.width * contentScale_, bounds_.height * contentScale_}; }
  void endProcessing() override {}
  void conserveMemoryForNextFrame() override {}
  void setCurrentlyReceivingMonochromeInput(bool) override {}
  bool shouldIgnoreUpdatesToThisTarget() override { return false; }
  bool wantsMonochromeInput() override { return false; }
  void setTextureDelegate(PixTextureDelegate* delegate, int) override { textureDelegate_ = delegate; }
  bool enabled() override { return enabled_; }
  void setEnabled(bool value) { enabled_ = value; }

  PixSize sizeInPixels() const;
  PixViewFillMode fillMode() const { return fillMode_; }
  void setFillMode(PixViewFillMode mode);
  PixSize inputImageSize() const { return inputImageSize_; }
  // The quad's clip-space vertices, strip order.
  const GLfloat* imageVertices() const { return imageVertices_; }

  void setPresentHandler(PresentHandler handler);
  // Non-null: frames go to surfaces (see above) rather than to the present handler.
  void setSurfaceHandler(SurfaceHandler handler);
  // A copy of the last presented frame; null before the first.
  std::shared_ptr<PixImage> currentFrame() const;

 private:
  PixSize bounds_;
  float contentScale_;
  PixRotationMode inputRotation_ = PixRotationNone;
  PixTextureDelegate* textureDelegate_ = nullptr;  // stored, never called
  GLuint inputTextureForDisplay_ = 0;
  plat::GlRenderbuffer displayRenderbuffer_;
  plat::GlFramebuffer displayFramebuffer_;
  std::shared_ptr<GLProgram> displayProgram_;
  GLint displayPositionAttribute_ = -1;
  GLint displayTextureCoordinateAttribute_ = -1;
  GLint displayInputTextureUniform_ = -1;
  PixSize inputImageSize_;
  GLfloat imageVertices_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  float backgroundColorRed_ = 0, backgroundColorGreen_ = 0, backgroundColorBlue_ = 0, backgroundColorAlpha_ = 1;
  bool enabled_ = true;
  PixViewFillMode fillMode_ = PixViewFillMode::PreserveAspectRatio;
  PixSize sizeInPixels_;

  // Reads the input texture back on the identity path; made on first use.
  plat::GlFramebuffer inputReadFramebuffer_;

  // Fills the frame (resized when needed) with `read` and hands it on.
  void deliverFrame(int width, int height, const std::function<void(PixImage&)>& read);
  // Draws the input premultiplied and in Cairo's order, upright in memory,
  // reads it into a free surface and hands that on.
  void presentToSurface(const SurfaceHandler& handler);
  // A surface of the view's pixel size that nobody else holds.
  std::shared_ptr<plat::Image> freeSurface(int width, int height);

  std::shared_ptr<GLProgram> surfaceProgram_;
  GLint surfacePositionAttribute_ = -1;
  GLint surfaceTextureCoordinateAttribute_ = -1;
  GLint surfaceInputTextureUniform_ = -1;
  std::vector<std::shared_ptr<plat::Image>> surfaces_;  // context queue only

  mutable std::mutex frameMutex_;
  std::unique_ptr<PixImage> frame_;  // guarded by frameMutex_
  PresentHandler presentHandler_;    // guarded by frameMutex_
  SurfaceHandler surfaceHandler_;    // guarded by frameMutex_
  std::shared_ptr<plat::Image> lastSurface_;  // guarded by frameMutex_
};

}  // namespace pix

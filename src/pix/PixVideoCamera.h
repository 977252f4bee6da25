#pragma once
// The live camera source. Owns a capture session with one camera input and a
// video data output; frames arrive on the high-priority global queue and at
// most one at a time is handed to the context queue (frames arriving while
// one is in flight are dropped, never queued). Bi-planar 4:2:0 frames are
// uploaded as a luminance and a chrominance texture and converted to RGBA by
// a shader with the matrix and range of the frame's format; BGRA frames are
// uploaded directly. Targets get the texture, the frame size and a rotation
// that follows the interface orientation, the camera and mirroring.
//
// When the camera's only target is a colour-matrix filter, the filter's
// matrix and rotation are folded into the conversion pass: one full-frame
// pass fewer per frame. The filter stays a target and hands the camera's
// texture on as its output (see PixColorMatrixFilter).
#include <chrono>
#include <memory>
#include <string>

#include "pix/PixBakedConversion.h"
#include "pix/PixOutput.h"
#include "platform/core/Semaphore.h"
#include "platform/gl/GlObject.h"
#include "platform/media/CaptureAudioDataOutput.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/CaptureVideoDataOutput.h"

namespace pix {

class GLProgram;
class PixColorMatrixFilter;

class PixVideoCameraDelegate {
 public:
  virtual ~PixVideoCameraDelegate() = default;
  // Runs on the context queue before the frame is processed.
  virtual void willOutputSampleBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer) = 0;
};

// Interface orientations: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left.
enum PixInterfaceOrientation : int {
  PixInterfaceOrientationPortrait = 1,
  PixInterfaceOrientationPortraitUpsideDown = 2,
  PixInterfaceOrientationLandscapeRight = 3,
  PixInterfaceOrientationLandscapeLeft = 4,
};

class PixVideoCamera : public PixOutput,
                       public plat::CaptureSampleBufferDelegate,
                       public std::enable_shared_from_this<PixVideoCamera> {
 public:
  // Null when no camera has that position or the output cannot be added.
  static std::shared_ptr<PixVideoCamera> create(
      const std::string& sessionPreset = plat::kCaptureSessionPreset640x480,
      plat::CaptureDevicePosition position = plat::CaptureDevicePosition::Back);
  ~PixVideoCamera() override;

  static bool isBackFacingCameraPresent();
  static bool isFrontFacingCameraPresent();

  virtual void removeInputsAndOutputs();
  // Adds the microphone and an audio output whose buffers go to the audio
  // encoding target. False when an audio output exists already.
  bool addAudioInputsAndOutputs();
  // False when there is no audio output.
  bool removeAudioInputsAndOutputs();
  // Passes a sound buffer to the audio encoding target (on the audio queue).
  void processAudioSampleBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer);
  // Adds the audio inputs for a writer, or removes those added for one.
  void setAudioEncodingTarget(std::shared_ptr<PixMovieWriter> target) override;
  using PixOutput::addTarget;
  void addTarget(const std::shared_ptr<PixInput>& target, int textureLocation) override;

  void startCameraCapture();
  void stopCameraCapture();
  void pauseCameraCapture() { capturePaused_ = true; }
  void resumeCameraCapture() { capturePaused_ = false; }
  // Switches between the back and the front camera; keeps the current one
  // when the other cannot be attached.
  void rotateCamera();
  plat::CaptureDevicePosition cameraPosition() const;
  const std::string& captureSessionPreset() const { return captureSessionPreset_; }
  void setCaptureSessionPreset(const std::string& preset);
  int frameRate() const { return frameRate_; }
  void setFrameRate(int frameRate);
  plat::CaptureConnection* videoCaptureConnection() const;

  void updateTargetsForVideoCameraUsingCacheTextureAtWidth(int width, int height, const plat::MediaTime& time);
  // Processes one frame on the context queue. False when it was dropped
  // (capture paused).
  bool processVideoSampleBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer);
  void convertYUVToRGBOutput();
  // Converts with `folded`'s colour transform and rotation (null: neither).
  void convertYUVToRGBOutput(PixColorMatrixFilter* folded);
  void setYUVConversionFBO();
  void createYUVConversionFBO();
  void destroyYUVConversionFBO();

  // Milliseconds per frame over the timed frames (every frame after the
  // fifth); 0 until one has been timed.
  float averageFrameDurationDuringCapture() const;
  void resetBenchmarkAverage();

  void captureOutput(plat::CaptureOutput* output, const std::shared_ptr<plat::SampleBuffer>& sampleBuffer,
                     plat::CaptureConnection* connection) override;
  // False while a frame is in flight: the next one would be dropped.
  bool wantsSampleBuffer() override;

  void updateOrientationSendToTargets();
  int outputImageOrientation() const { return outputImageOrientation_; }
  void setOutputImageOrientation(int orientation);
  bool horizontallyMirrorFrontFacingCamera() const { return mirrorFront_; }
  void setHorizontallyMirrorFrontFacingCamera(bool value);
  bool horizontallyMirrorRearFacingCamera() const { return mirrorRear_; }
  void setHorizontallyMirrorRearFacingCamera(bool value);

  bool runBenchmark() const { return runBenchmark_; }
  void setRunBenchmark(bool value) { runBenchmark_ = value; }
  void setDelegate(std::weak_ptr<PixVideoCameraDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<plat::CaptureSession>& captureSession() const { return captureSession_; }
  const std::shared_ptr<plat::CaptureDevice>& inputCamera() const { return inputCamera_; }
  const std::shared_ptr<plat::CaptureVideoDataOutput>& videoOutput() const { return videoOutput_; }
  const std::shared_ptr<plat::CaptureAudioDataOutput>& audioOutput() const { return audioOutput_; }
  const std::shared_ptr<plat::CaptureDevice>& microphone() const { return microphone_; }
  PixRotationMode outputRotation() const { return outputRotation_; }
  bool captureAsYUV() const { return captureAsYUV_; }
  int imageBufferWidth() const { return imageBufferWidth_; }
  int imageBufferHeight() const { return imageBufferHeight_; }
  // On the context queue.
  GLuint yuvConversionFramebuffer() const { return yuvConversionFramebuffer_.get(); }

 protected:
  PixVideoCamera();
  bool setUp(const std::string& sessionPreset, plat::CaptureDevicePosition position);
  void setVideoPixelFormat(uint32_t format);

  std::shared_ptr<plat::CaptureSession> captureSession_;
  std::shared_ptr<plat::CaptureDevice> inputCamera_;
  std::shared_ptr<plat::CaptureDeviceInput> videoInput_;
  std::shared_ptr<plat::CaptureVideoDataOutput> videoOutput_;
  std::shared_ptr<plat::CaptureDevice> microphone_;
  std::shared_ptr<plat::CaptureDeviceInput> audioInput_;
  std::shared_ptr<plat::CaptureAudioDataOutput> audioOutput_;
  bool addedAudioInputsDueToEncodingTarget_ = false;
  std::string captureSessionPreset_;
  plat::Semaphore frameRenderingSemaphore_{1};
  bool captureAsYUV_ = true;

 private:
  void uploadPlanes(const plat::PixelBuffer& buffer);
  // The filter this frame's conversion folds in, or null. Context queue.
  PixColorMatrixFilter* filterToFold() const;
  // Tells `folded` (and a filter folded before) which texture holds its output.
  void updateFoldedFilter(PixColorMatrixFilter* folded);

  int outputImageOrientation_ = 0;  // unknown until the screen sets it
  bool mirrorFront_ = false;
  bool mirrorRear_ = false;
  int frameRate_ = 0;
  bool runBenchmark_ = false;
  std::weak_ptr<PixVideoCameraDelegate> delegate_;
  bool capturePaused_ = false;
  PixRotationMode outputRotation_ = PixRotationNone;
  plat::GlTexture luminanceTexture_;
  plat::GlTexture chrominanceTexture_;
  int planeWidth_ = 0;
  int planeHeight_ = 0;
  std::shared_ptr<GLProgram> yuvConversionProgram_;
  GLint yuvConversionPositionAttribute_ = -1;
  GLint yuvConversionTextureCoordinateAttribute_ = -1;
  GLint yuvConversionLuminanceTextureUniform_ = -1;
  GLint yuvConversionChrominanceTextureUniform_ = -1;
  GLint yuvConversionMatrixUniform_ = -1;
  GLint yuvConversionLumaOffsetUniform_ = -1;
  // The conversion with its matrix baked in, used whenever it is ready.
  PixBakedConversion bakedConversion_;
  std::weak_ptr<PixColorMatrixFilter> foldedFilter_;
  GLuint bgraStorageTexture_ = 0;  // the BGRA frame texture's storage
  int bgraStorageWidth_ = 0;
  int bgraStorageHeight_ = 0;
  int conversionWidth_ = 0;   // the conversion texture's size: the frame's,
  int conversionHeight_ = 0;  // turned when a folded filter turns it
  plat::GlFramebuffer yuvConversionFramebuffer_;
  const GLfloat* preferredConversion_;
  GLfloat lumaOffset_ = 0;
  int imageBufferWidth_ = 0;
  int imageBufferHeight_ = 0;
  unsigned numberOfFramesCaptured_ = 0;
  float totalFrameTimeDuringCapture_ = 0;
  std::chrono::steady_clock::time_point startingCaptureTime_;
};

}  // namespace pix

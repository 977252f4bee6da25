/*
 * Runs a live camera as the head of a filter chain: the capture session delivers frames to
 * `captureOutput`, which hands at most one at a time to the context queue, and
 * `processVideoSampleBuffer` turns each into an RGBA texture for the targets. Bi-planar frames are
 * uploaded as a luminance and a chrominance texture and converted by a shader pass into
 * `outputTexture_` through `yuvConversionFramebuffer_`; other frames are uploaded straight into
 * the same texture. When the only target is a suitable colour-matrix filter, its matrix and
 * rotation are multiplied into that pass. The session, its inputs and outputs are set up once in
 * `setUp` and changed later under begin/commit configuration pairs, while all GL state is touched
 * only on the context queue.
 */
#include "pix/PixVideoCamera.h"

#include <algorithm>
#include <array>

#include "pix/GLProgram.h"
#include "pix/PixColorMatrixFilter.h"
#include "pix/PixContext.h"
#include "pix/PixFilter.h"
#include "pix/PixMovieWriter.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/GlobalQueue.h"
#include "platform/core/Log.h"
#include "platform/gl/QuadDraw.h"
#include "platform/gl/ScopedNearestSampling.h"
#include "platform/gl/TextureUpload.h"

namespace pix {

namespace {

// Nine floats in column order: the columns multiply Y, Cb and Cr. The video
// range matrices expect Y with the black level (16/255) removed; the full
// range ones take Y as it stands.
const GLfloat kColorConversion601VideoRange[9] = {1.164f, 1.164f, 1.164f, 0.0f, -0.392f, 2.017f, 1.596f, -0.813f, 0.0f};
const GLfloat kColorConversion709VideoRange[9] = {1.164f, 1.164f, 1.164f, 0.0f, -0.213f, 2.112f, 1.793f, -0.533f, 0.0f};
const GLfloat kColorConversion601FullRange[9] = {1.0f, 1.0f, 1.0f, 0.0f, -0.344136f, 1.772f, 1.402f, -0.714136f, 0.0f};
const GLfloat kColorConversion709FullRange[9] = {1.0f, 1.0f, 1.0f, 0.0f, -0.187324f, 1.8556f, 1.5748f, -0.468124f, 0.0f};
constexpr GLfloat kVideoRangeBlackLevel = 16.0f / 255.0f;

// A folded colour-matrix filter enters as a product with the conversion
// matrix: the shader stays the same (an explicit clamp between the two
// matrices would double the pass's cost in llvmpipe). Everything is highp:
// llvmpipe computes in 32-bit floats anyway and spends instructions
// narrowing lower precisions, a tenth of the pass.
const char* const kYUVFullRangeConversionFragmentShader =
    "precision highp float; varying highp vec2 textureCoordinate; uniform highp sampler2D luminanceTexture; "
    "uniform highp sampler2D chrominanceTexture; uniform highp mat3 colorConversionMatrix; uniform highp float "
    "lumaOffset; void main() { highp vec3 yuv; yuv.x = texture2D(luminanceTexture, textureCoordinate).r - "
    "lumaOffset; yuv.yz = texture2D(chrominanceTexture, textureCoordinate).ra - vec2(0.5, 0.5); gl_FragColor = "
    "vec4(colorConversionMatrix * yuv, 1); }";

const GLfloat kSquareVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat kTextureCoordinates[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// Returns the last device in enumeration order with that position, or null when none has it, so
// callers use null to mean "no such camera".
std::shared_ptr<plat::CaptureDevice> lastDeviceAt(plat::CaptureDevicePosition position) {
  std::shared_ptr<plat::CaptureDevice> found;
  for (auto& device : plat::CaptureDevice::devicesWithMediaType(plat::MediaType::Video))
    if (device->position() == position) found = device;
  return found;
}

// Linear search; the format list is a handful of entries.
bool listsFormat(const std::vector<uint32_t>& formats, uint32_t format) {
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

// Starts with the 709 video-range matrix; every processed frame replaces it with the one matching
// that frame's matrix and range.
PixVideoCamera::PixVideoCamera() : preferredConversion_(kColorConversion709VideoRange) {}

// Two-step construction: `setUp` passes `shared_from_this()` to the video output as its delegate,
// which only works once a `shared_ptr` already owns the object, so it cannot run in the
// constructor.
std::shared_ptr<PixVideoCamera> PixVideoCamera::create(const std::string& sessionPreset,
                                                       plat::CaptureDevicePosition position) {
  std::shared_ptr<PixVideoCamera> camera(new PixVideoCamera());
  if (!camera->setUp(sessionPreset, position)) return nullptr;
  return camera;
}

// The GL part runs first and does not depend on a camera being found, so the program, plane
// textures and output texture exist even when this returns false.
bool PixVideoCamera::setUp(const std::string& sessionPreset, plat::CaptureDevicePosition position) {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    if (captureAsYUV_) {
      yuvConversionProgram_ = PixContext::sharedImageProcessingContext().programForVertexShaderString(
          kPixVertexShaderString, kYUVFullRangeConversionFragmentShader);
      // The program may come back shared and already linked; attributes are bound only before the
      // first link.
      if (!yuvConversionProgram_->initialized()) {
        yuvConversionProgram_->addAttribute("position");
        yuvConversionProgram_->addAttribute("inputTextureCoordinate");
        yuvConversionProgram_->linkOrAbort();
      }
      yuvConversionPositionAttribute_ = static_cast<GLint>(yuvConversionProgram_->attributeIndex("position"));
      yuvConversionTextureCoordinateAttribute_ =
          static_cast<GLint>(yuvConversionProgram_->attributeIndex("inputTextureCoordinate"));
      yuvConversionLuminanceTextureUniform_ = yuvConversionProgram_->uniformIndex("luminanceTexture");
      yuvConversionChrominanceTextureUniform_ = yuvConversionProgram_->uniformIndex("chrominanceTexture");
      yuvConversionMatrixUniform_ = yuvConversionProgram_->uniformIndex("colorConversionMatrix");
      yuvConversionLumaOffsetUniform_ = yuvConversionProgram_->uniformIndex("lumaOffset");
      PixContext::setActiveShaderProgram(yuvConversionProgram_);
      // The two attributes are enabled once here and left enabled for every later conversion draw.
      glEnableVertexAttribArray(static_cast<GLuint>(yuvConversionPositionAttribute_));
      glEnableVertexAttribArray(static_cast<GLuint>(yuvConversionTextureCoordinateAttribute_));
      // The plane textures are made once and refilled by every frame.
      luminanceTexture_ = plat::GlTexture::make();
      chrominanceTexture_ = plat::GlTexture::make();
      for (const plat::GlTexture* texture : {&luminanceTexture_, &chrominanceTexture_}) {
        glBindTexture(GL_TEXTURE_2D, texture->get());
        // Linear filtering is the default for both planes; the conversion pass switches the
        // luminance plane to nearest only for its own draw.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      }
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    initializeOutputTextureIfNeeded();
  });

  // Session setup follows; a missing camera leaves the session unset, so the destructor skips
  // removing inputs and outputs.
  inputCamera_ = lastDeviceAt(position);
  if (!inputCamera_) return false;
  captureSession_ = std::make_shared<plat::CaptureSession>();
  captureSession_->beginConfiguration();
  videoInput_ = plat::CaptureDeviceInput::create(inputCamera_);
  // If the session refuses the input, setup goes on without it and `videoInput_` stays set, but
  // `cameraPosition` will still report its device.
  if (captureSession_->canAddInput(videoInput_)) captureSession_->addInput(videoInput_);
  videoOutput_ = std::make_shared<plat::CaptureVideoDataOutput>();
  // Late frames are not discarded by the output; dropping happens in `captureOutput` through the
  // semaphore instead.
  videoOutput_->setAlwaysDiscardsLateVideoFrames(false);
  // Planes are uploaded with plain texture uploads here, so bi-planar frames
  // are asked for whenever the output offers them.
  auto formats = videoOutput_->availableVideoPixelFormatTypes();
  // Full range is preferred when listed; otherwise video range is requested unconditionally.
  if (captureAsYUV_ && listsFormat(formats, plat::kPixelFormat420YpCbCr8BiPlanarFullRange))
    videoOutput_->setVideoPixelFormat(plat::kPixelFormat420YpCbCr8BiPlanarFullRange);
  else if (captureAsYUV_)
    videoOutput_->setVideoPixelFormat(plat::kPixelFormat420YpCbCr8BiPlanarVideoRange);
  else
    videoOutput_->setVideoPixelFormat(plat::kPixelFormat32BGRA);
  // The delegate is held weakly, so the output does not keep the camera alive; video callbacks
  // arrive on the high-priority queue.
  videoOutput_->setSampleBufferDelegate(std::weak_ptr<plat::CaptureSampleBufferDelegate>(shared_from_this()),
                                        &plat::GlobalQueue::get(plat::QueuePriority::High));
  if (!captureSession_->canAddOutput(videoOutput_)) {
    plat::logf("Couldn't add video output");
    // The configuration is still committed before failing so the session is not left inside an
    // open begin/commit pair.
    captureSession_->commitConfiguration();
    return false;
  }
  captureSession_->addOutput(videoOutput_);
  // The preset is recorded before it is applied, so `captureSessionPreset()` returns it whether or
  // not the session honours it.
  captureSessionPreset_ = sessionPreset;
  captureSession_->setSessionPreset(sessionPreset);
  captureSession_->commitConfiguration();
  return true;
}

// Order matters: capture stops and both delegates are cleared before the session is torn down, so
// no callback can reach a half-destroyed object; GL objects are released last on the context
// queue, where the context is current.
PixVideoCamera::~PixVideoCamera() {
  stopCameraCapture();
  if (videoOutput_) videoOutput_->setSampleBufferDelegate({}, nullptr);
  if (audioOutput_) audioOutput_->setSampleBufferDelegate({}, nullptr);
  if (captureSession_) removeInputsAndOutputs();
  dispatchSyncOnContextQueue([&] {
    destroyYUVConversionFBO();
    PixContext::useImageProcessingContext();
    luminanceTexture_.reset();
    chrominanceTexture_.reset();
  });
}

// Both checks enumerate the devices afresh each call.
bool PixVideoCamera::isBackFacingCameraPresent() { return lastDeviceAt(plat::CaptureDevicePosition::Back) != nullptr; }

bool PixVideoCamera::isFrontFacingCameraPresent() {
  return lastDeviceAt(plat::CaptureDevicePosition::Front) != nullptr;
}

// Requires `videoOutput_` to be set, i.e. a successful `setUp`.
void PixVideoCamera::setVideoPixelFormat(uint32_t format) { videoOutput_->setVideoPixelFormat(format); }

// The video output is removed only together with the camera input; the audio trio is removed when
// a microphone was attached.
void PixVideoCamera::removeInputsAndOutputs() {
  captureSession_->beginConfiguration();
  if (videoInput_) {
    captureSession_->removeInput(videoInput_);
    captureSession_->removeOutput(videoOutput_);
    videoInput_.reset();
  }
  if (microphone_) {
    captureSession_->removeInput(audioInput_);
    captureSession_->removeOutput(audioOutput_);
    audioInput_.reset();
    audioOutput_.reset();
    microphone_.reset();
  }
  captureSession_->commitConfiguration();
}

bool PixVideoCamera::addAudioInputsAndOutputs() {
  // At most one audio output exists; a second call changes nothing and reports false.
  if (audioOutput_) return false;
  captureSession_->beginConfiguration();
  microphone_ = plat::CaptureDevice::defaultDeviceWithMediaType(plat::MediaType::Audio);
  audioInput_ = plat::CaptureDeviceInput::create(microphone_);
  // As with video, a refused input or output is only logged or skipped, and the delegate is still
  // installed.
  if (captureSession_->canAddInput(audioInput_)) captureSession_->addInput(audioInput_);
  audioOutput_ = std::make_shared<plat::CaptureAudioDataOutput>();
  if (captureSession_->canAddOutput(audioOutput_)) captureSession_->addOutput(audioOutput_);
  else plat::logf("Couldn't add audio output");
  // Audio callbacks run on the low-priority queue and never touch GL.
  audioOutput_->setSampleBufferDelegate(std::weak_ptr<plat::CaptureSampleBufferDelegate>(shared_from_this()),
                                        &plat::GlobalQueue::get(plat::QueuePriority::Low));
  captureSession_->commitConfiguration();
  return true;
}

bool PixVideoCamera::removeAudioInputsAndOutputs() {
  if (!audioOutput_) return false;
  captureSession_->beginConfiguration();
  captureSession_->removeInput(audioInput_);
  captureSession_->removeOutput(audioOutput_);
  // The delegate is cleared so no buffer arrives after the output has been dropped.
  audioOutput_->setSampleBufferDelegate({}, nullptr);
  audioInput_.reset();
  audioOutput_.reset();
  microphone_.reset();
  captureSession_->commitConfiguration();
  return true;
}

void PixVideoCamera::processAudioSampleBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer) {
  // Buffers arriving while no writer is set are discarded.
  if (audioEncodingTarget_) audioEncodingTarget_->processAudioBuffer(sampleBuffer);
}

void PixVideoCamera::setAudioEncodingTarget(std::shared_ptr<PixMovieWriter> target) {
  // The flag records only audio inputs added here: if an audio output already existed,
  // `addAudioInputsAndOutputs` returns false and clearing the writer later leaves that audio in
  // place.
  if (target) {
    if (addAudioInputsAndOutputs()) addedAudioInputsDueToEncodingTarget_ = true;
  } else if (addedAudioInputsDueToEncodingTarget_) {
    removeAudioInputsAndOutputs();
    addedAudioInputsDueToEncodingTarget_ = false;
  }
  // The base class is updated last, after the session has or has not gained its audio path.
  PixOutput::setAudioEncodingTarget(std::move(target));
}

void PixVideoCamera::addTarget(const std::shared_ptr<PixInput>& target, int textureLocation) {
  PixOutput::addTarget(target, textureLocation);
  // The new target gets the current rotation at once, on the context queue, rather than waiting
  // for the next frame.
  dispatchSyncOnContextQueue([&] { target->setInputRotation(outputRotation_, textureLocation); });
}

void PixVideoCamera::startCameraCapture() {
  if (captureSession_->isRunning()) return;
  // Stamped only when the session actually starts, not on repeated calls while it runs.
  startingCaptureTime_ = std::chrono::steady_clock::now();
  captureSession_->startRunning();
}

void PixVideoCamera::stopCameraCapture() {
  // Null-safe because the destructor calls it even after a failed `setUp`.
  if (captureSession_ && captureSession_->isRunning()) captureSession_->stopRunning();
}

plat::CaptureDevicePosition PixVideoCamera::cameraPosition() const {
  // Unspecified when no camera input is attached.
  return videoInput_ ? videoInput_->device()->position() : plat::CaptureDevicePosition::Unspecified;
}

void PixVideoCamera::rotateCamera() {
  // Without a front camera there is nothing to switch to; from Unspecified the wanted position is
  // Back.
  if (!isFrontFacingCameraPresent()) return;
  auto current = cameraPosition();
  auto wanted = current == plat::CaptureDevicePosition::Back ? plat::CaptureDevicePosition::Front
                                                            : plat::CaptureDevicePosition::Back;
  auto device = lastDeviceAt(wanted);
  auto newInput = plat::CaptureDeviceInput::create(device);
  if (newInput) {
    captureSession_->beginConfiguration();
    // The current input is removed before the new one is tested; when the session refuses the new
    // one, the old input is added back, so the camera stays as it was.
    captureSession_->removeInput(videoInput_);
    if (captureSession_->canAddInput(newInput)) {
      captureSession_->addInput(newInput);
      videoInput_ = newInput;
      inputCamera_ = device;
    } else {
      captureSession_->addInput(videoInput_);
    }
    captureSession_->commitConfiguration();
  }
  // Re-applied even when nothing changed, because the rotation table picks different entries for
  // front and back cameras.
  setOutputImageOrientation(outputImageOrientation_);
}

void PixVideoCamera::setCaptureSessionPreset(const std::string& preset) {
  captureSession_->beginConfiguration();
  captureSessionPreset_ = preset;
  captureSession_->setSessionPreset(preset);
  captureSession_->commitConfiguration();
}

// The requested rate is stored even when the device cannot be locked or no range contains it; then
// nothing on the device changes.
void PixVideoCamera::setFrameRate(int frameRate) {
  frameRate_ = frameRate;
  plat::Error error;
  if (!inputCamera_->lockForConfiguration(&error)) return;
  if (frameRate > 0) {
    for (const auto& range : inputCamera_->activeFormat().videoSupportedFrameRateRanges) {
      // Every supported range containing the rate sets both durations to 1/rate; e.g. 30 in a 1–30
      // range pins the frame time to 1/30 s.
      if (range.minFrameRate <= frameRate && frameRate <= range.maxFrameRate) {
        inputCamera_->setActiveVideoMinFrameDuration(plat::MediaTime::make(1, frameRate));
        inputCamera_->setActiveVideoMaxFrameDuration(plat::MediaTime::make(1, frameRate));
      }
    }
  } else {
    // A rate of zero or less clears both limits with invalid times.
    inputCamera_->setActiveVideoMinFrameDuration(plat::MediaTime::invalid());
    inputCamera_->setActiveVideoMaxFrameDuration(plat::MediaTime::invalid());
  }
  inputCamera_->unlockForConfiguration();
}

// Returns the first video connection of the output, or null; the pointer is owned by the output's
// connection list.
plat::CaptureConnection* PixVideoCamera::videoCaptureConnection() const {
  for (auto& connection : videoOutput_->connections())
    if (connection->mediaType() == plat::MediaType::Video) return connection.get();
  return nullptr;
}

void PixVideoCamera::updateTargetsForVideoCameraUsingCacheTextureAtWidth(int width, int height,
                                                                        const plat::MediaTime& time) {
  // Copies of the lists keep the loop stable if a target's frame callback changes the camera's
  // targets.
  auto targets = targets_;
  auto indices = targetTextureIndices_;
  for (size_t i = 0; i < targets.size(); ++i) {
    PixInput* target = targets[i].get();
    if (!target->enabled()) continue;
    const int index = indices[i];
    target->setInputRotation(outputRotation_, index);
    // The ignored target gets rotation and texture but no size and no new-frame call.
    if (target == targetToIgnoreForUpdates_) {
      target->setInputTexture(outputTexture_.get(), index);
      continue;
    }
    target->setInputSize({static_cast<float>(width), static_cast<float>(height)}, index);
    // Monochrome-wanting targets get the luminance plane directly, which is only meaningful when
    // frames are captured as YUV.
    if (target->wantsMonochromeInput() && captureAsYUV_) {
      target->setCurrentlyReceivingMonochromeInput(true);
      target->setInputTexture(luminanceTexture_.get(), index);
    } else {
      target->setCurrentlyReceivingMonochromeInput(false);
      target->setInputTexture(outputTexture_.get(), index);
    }
    target->newFrameReadyAtTime(time, index);
  }
}

// Runs on the context queue. The luma plane is full size; the chroma plane is half size in both
// directions with Cb and Cr interleaved as luminance-alpha, so the shader reads them as `.r` and
// `.a`. E.g. 640×480 gives a 640×480 and a 320×240 texture.
void PixVideoCamera::uploadPlanes(const plat::PixelBuffer& buffer) {
  const int width = buffer.width(), height = buffer.height();
  // Same size as last time: the existing storage is refilled; otherwise it is reallocated.
  const bool sameSize = width == planeWidth_ && height == planeHeight_;
  // Alignment 1 lets plane rows of any width be read byte for byte; it is put back to 4 at the
  // end.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, luminanceTexture_.get());
  if (sameSize)
    plat::texSubImage2D(width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE, buffer.baseAddressOfPlane(0));
  else
    plat::texImage2D(GL_LUMINANCE, width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE, buffer.baseAddressOfPlane(0));
  glActiveTexture(GL_TEXTURE5);
  glBindTexture(GL_TEXTURE_2D, chrominanceTexture_.get());
  if (sameSize)
    plat::texSubImage2D(width / 2, height / 2, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, buffer.baseAddressOfPlane(1));
  else
    plat::texImage2D(GL_LUMINANCE_ALPHA, width / 2, height / 2, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                     buffer.baseAddressOfPlane(1));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  planeWidth_ = width;
  planeHeight_ = height;
}

bool PixVideoCamera::processVideoSampleBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer) {
  // A paused camera drops the frame before reading it, but `captureOutput` still releases the
  // semaphore afterwards.
  if (capturePaused_) return false;
  const auto start = std::chrono::steady_clock::now();
  plat::PixelBuffer& buffer = *sampleBuffer->imageBuffer;
  const int width = buffer.width(), height = buffer.height();
  // Only BT.601 is told apart; every other matrix tag uses the 709 coefficients.
  const bool bt601 = buffer.ycbcrMatrix() == plat::YCbCrMatrix::ITU_R_601_4;
  const bool fullRange = buffer.pixelFormat() == plat::kPixelFormat420YpCbCr8BiPlanarFullRange;
  if (fullRange) preferredConversion_ = bt601 ? kColorConversion601FullRange : kColorConversion709FullRange;
  else preferredConversion_ = bt601 ? kColorConversion601VideoRange : kColorConversion709VideoRange;
  // Video range takes the black level off Y in the shader; full range takes nothing off.
  lumaOffset_ = fullRange ? 0.0f : kVideoRangeBlackLevel;
  const plat::MediaTime time = sampleBuffer->presentationTime;
  PixContext::useImageProcessingContext();

  if (buffer.isPlanar() && captureAsYUV_) {
    buffer.lockBaseAddress();
    PixColorMatrixFilter* folded = filterToFold();
    // A folded quarter turn makes the conversion output turned, so its width and height swap: a
    // 640×480 frame converts into 480×640.
    const bool turned = folded && isQuarterTurn(outputRotation_);
    const int outputWidth = turned ? height : width, outputHeight = turned ? width : height;
    // A change of either dimension needs a framebuffer of the new size.
    if (imageBufferWidth_ != width || imageBufferHeight_ != height || conversionWidth_ != outputWidth ||
        conversionHeight_ != outputHeight) {
      imageBufferWidth_ = width;
      imageBufferHeight_ = height;
      conversionWidth_ = outputWidth;
      conversionHeight_ = outputHeight;
      // Recreating the framebuffer also reallocates `outputTexture_` at the new size and tells
      // targets about the new texture.
      destroyYUVConversionFBO();
      createYUVConversionFBO();
    }
    uploadPlanes(buffer);
    // When every target wants monochrome, the conversion pass is skipped and they receive only the
    // luminance plane.
    if (!allTargetsWantMonochromeData_) convertYUVToRGBOutput(folded);
    // Called every frame so a filter that stops qualifying is unfolded on the very next frame.
    updateFoldedFilter(folded);
    updateTargetsForVideoCameraUsingCacheTextureAtWidth(width, height, time);
    buffer.unlockBaseAddress();
    // The first five frames are counted but not timed, as in `averageFrameDurationDuringCapture`.
    if (runBenchmark_) {
      ++numberOfFramesCaptured_;
      if (numberOfFramesCaptured_ > 5) {
        const float elapsed = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
        totalFrameTimeDuringCapture_ += elapsed;
        plat::logf("Average frame time : %f ms", averageFrameDurationDuringCapture());
        plat::logf("Current frame time : %f ms", 1000.0 * elapsed);
      }
    }
    return true;
  }

  buffer.lockBaseAddress();
  // A BGRA frame has no conversion pass to fold into, so any previously folded filter is released.
  updateFoldedFilter(nullptr);
  initializeOutputTextureIfNeeded();
  glBindTexture(GL_TEXTURE_2D, outputTexture_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Storage is made when the texture, its row length or height changes, then refilled.
  const int rowWidth = static_cast<int>(buffer.bytesPerRow() / 4);
  // The texture id is part of the check because `createYUVConversionFBO` gives the same texture
  // new storage and resets `bgraStorageTexture_` to 0 to force a fresh allocation here.
  if (bgraStorageTexture_ == outputTexture_.get() && rowWidth == bgraStorageWidth_ && height == bgraStorageHeight_) {
    plat::texSubImage2D(rowWidth, height, plat::kGLBGRA, GL_UNSIGNED_BYTE, buffer.baseAddress());
  } else {
    plat::texImage2D(GL_RGBA, rowWidth, height, plat::kGLBGRA, GL_UNSIGNED_BYTE, buffer.baseAddress());
    bgraStorageTexture_ = outputTexture_.get();
    bgraStorageWidth_ = rowWidth;
    bgraStorageHeight_ = height;
  }
  auto targets = targets_;
  auto indices = targetTextureIndices_;
  for (size_t i = 0; i < targets.size(); ++i) {
    PixInput* target = targets[i].get();
    // Unlike the YUV path, the ignored target gets nothing at all here, and no rotation or texture
    // is set.
    if (!target->enabled() || target == targetToIgnoreForUpdates_) continue;
    target->setInputSize({static_cast<float>(width), static_cast<float>(height)}, indices[i]);
    target->newFrameReadyAtTime(time, indices[i]);
  }
  buffer.unlockBaseAddress();
  if (runBenchmark_) {
    ++numberOfFramesCaptured_;
    if (numberOfFramesCaptured_ > 5)
      totalFrameTimeDuringCapture_ += std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
  }
  return true;
}

PixColorMatrixFilter* PixVideoCamera::filterToFold() const {
  // Folding needs exactly one target, no ignored target and a conversion pass that will run.
  if (targets_.size() != 1 || targetToIgnoreForUpdates_ || allTargetsWantMonochromeData_) return nullptr;
  auto* filter = dynamic_cast<PixColorMatrixFilter*>(targets_.front().get());
  if (!filter || !filter->enabled() || filter->wantsMonochromeInput() || !filter->canFoldIntoSource()) return nullptr;
  // Only a transform without offset that keeps the opaque alpha folds into
  // the conversion matrix.
  const PixColorMatrixFilter::FoldedTransform transform = filter->foldedTransform();
  // Any colour offset, or any alpha column other than (0, 0, 0, 1), cannot be expressed by a 3×3
  // matrix on the RGB result, so such filters run as their own pass.
  const bool linear = transform.offset[0] == 0 && transform.offset[1] == 0 && transform.offset[2] == 0 &&
                      transform.alpha[0] == 0 && transform.alpha[1] == 0 && transform.alpha[2] == 0 &&
                      transform.alpha[3] == 1;
  return linear ? filter : nullptr;
}

void PixVideoCamera::updateFoldedFilter(PixColorMatrixFilter* folded) {
  auto previous = foldedFilter_.lock();
  // Passing 0 tells the previous filter it must render its own output again.
  if (previous && previous.get() != folded) previous->setFoldedIntoSource(0);
  if (!folded) {
    foldedFilter_.reset();
    return;
  }
  folded->setFoldedIntoSource(outputTexture_.get());
  // `filterToFold` only returns `targets_.front()`, so this pointer and `folded` are the same
  // object, held weakly so the camera does not keep it alive.
  foldedFilter_ = std::static_pointer_cast<PixColorMatrixFilter>(targets_.front());
}

// Converts without folding any filter.
void PixVideoCamera::convertYUVToRGBOutput() { convertYUVToRGBOutput(nullptr); }

// Folded, the pass also turns the picture as the filter would (the filter's
// rotation is the camera's) and applies the filter's colour transform, so its
// output is the filter's output.
void PixVideoCamera::convertYUVToRGBOutput(PixColorMatrixFilter* folded) {
  std::array<GLfloat, 9> matrix;
  std::copy(preferredConversion_, preferredConversion_ + 9, matrix.begin());
  const GLfloat* coordinates = kTextureCoordinates;
  if (folded) {
    // Column-major product: the filter's matrix after the conversion.
    const PixColorMatrixFilter::FoldedTransform transform = folded->foldedTransform();
    for (int column = 0; column < 3; ++column)
      for (int row = 0; row < 3; ++row) {
        float sum = 0;
        // Element (row, column) sits at `column * 3 + row`, so the filter's row `row` times the
        // conversion's column `column` gives the product's entry.
        for (int k = 0; k < 3; ++k) sum += transform.matrix[k * 3 + row] * preferredConversion_[column * 3 + k];
        matrix[static_cast<size_t>(column * 3 + row)] = sum;
      }
    // Unfolded passes draw with the unrotated coordinates and leave the rotation to the targets.
    coordinates = PixFilter::textureCoordinatesForRotation(outputRotation_);
  }
  // The baked program takes the planes as sampled and adds the black level's
  // and the chroma midpoint's share afterwards.
  std::array<GLfloat, 3> offset{};
  const GLfloat removed[3] = {lumaOffset_, 0.5f, 0.5f};
  for (size_t row = 0; row < 3; ++row)
    for (size_t k = 0; k < 3; ++k) offset[row] -= matrix[k * 3 + row] * removed[k];
  GLProgram* baked = bakedConversion_.programFor(matrix, offset);
  // When no baked program is ready, the generic shader does the same work from uniforms; units 4
  // and 5 match where `uploadPlanes` binds the planes.
  if (!baked) {
    PixContext::setActiveShaderProgram(yuvConversionProgram_);
    glUniformMatrix3fv(yuvConversionMatrixUniform_, 1, GL_FALSE, matrix.data());
    glUniform1f(yuvConversionLumaOffsetUniform_, lumaOffset_);
    glUniform1i(yuvConversionLuminanceTextureUniform_, 4);
    glUniform1i(yuvConversionChrominanceTextureUniform_, 5);
  }
  // Binding the framebuffer also sets the viewport to the conversion size, turned when a folded
  // filter turns it.
  setYUVConversionFBO();
  // The quad covers the whole framebuffer in every rotation: no clear.
  glActiveTexture(GL_TEXTURE5);
  glBindTexture(GL_TEXTURE_2D, chrominanceTexture_.get());
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, luminanceTexture_.get());
  // The luminance plane has the output's size: one texel per pixel.
  plat::ScopedNearestSampling nearest(luminanceTexture_.get(), true);
  if (baked)
    plat::drawQuad(bakedConversion_.positionAttribute(), kSquareVertices,
                   bakedConversion_.textureCoordinateAttribute(), coordinates);
  else
    plat::drawQuad(yuvConversionPositionAttribute_, kSquareVertices, yuvConversionTextureCoordinateAttribute_,
                   coordinates);
}

void PixVideoCamera::setYUVConversionFBO() {
  // Created lazily if a frame is converted before any size change has made one.
  if (!yuvConversionFramebuffer_) createYUVConversionFBO();
  glBindFramebuffer(GL_FRAMEBUFFER, yuvConversionFramebuffer_.get());
  glViewport(0, 0, conversionWidth_, conversionHeight_);
}

void PixVideoCamera::createYUVConversionFBO() {
  // The framebuffer renders into `outputTexture_` itself, giving it RGBA storage of the conversion
  // size on texture unit 1.
  initializeOutputTextureIfNeeded();
  glActiveTexture(GL_TEXTURE1);
  yuvConversionFramebuffer_ = plat::GlFramebuffer::make();
  glBindFramebuffer(GL_FRAMEBUFFER, yuvConversionFramebuffer_.get());
  glBindTexture(GL_TEXTURE_2D, outputTexture_.get());
  plat::texImage2D(GL_RGBA, conversionWidth_, conversionHeight_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture's storage is now RGBA at this size, so the BGRA path must allocate again before
  // reuse.
  bgraStorageTexture_ = 0;
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputTexture_.get(), 0);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // Targets are told about the texture before the completeness check, so they switch to it even if
  // the check then fails.
  notifyTargetsAboutNewOutputTexture();
  if (status != GL_FRAMEBUFFER_COMPLETE)
    plat::assertionFailed(plat::format("Incomplete filter FBO: %d", static_cast<int>(status)));
  glBindTexture(GL_TEXTURE_2D, 0);
}

void PixVideoCamera::destroyYUVConversionFBO() {
  // The output texture is released together with the framebuffer; the next
  // `createYUVConversionFBO` or BGRA frame makes a new one.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    yuvConversionFramebuffer_.reset();
    outputTexture_.reset();
    bgraStorageTexture_ = 0;
  });
}

float PixVideoCamera::averageFrameDurationDuringCapture() const {
  if (numberOfFramesCaptured_ <= 5) return 0.0f;
  // The first five frames are excluded; e.g. 15 frames with 0.2 s timed gives 0.2 / 10 × 1000 = 20
  // ms.
  return totalFrameTimeDuringCapture_ / static_cast<float>(numberOfFramesCaptured_ - 5) * 1000.0f;
}

void PixVideoCamera::resetBenchmarkAverage() {
  numberOfFramesCaptured_ = 0;
  totalFrameTimeDuringCapture_ = 0;
}

void PixVideoCamera::captureOutput(plat::CaptureOutput* output, const std::shared_ptr<plat::SampleBuffer>& sampleBuffer,
                                   plat::CaptureConnection*) {
  // Buffers arriving after the session stopped are ignored.
  if (!captureSession_->isRunning()) return;
  if (dynamic_cast<plat::CaptureAudioDataOutput*>(output)) {
    processAudioSampleBuffer(sampleBuffer);
    return;
  }
  // Only one video frame may be in flight: if the previous one is still on the context queue, this
  // frame is dropped, not queued.
  if (!frameRenderingSemaphore_.tryWait()) return;
  // The block holds a strong reference so the camera outlives the queued frame work.
  auto self = shared_from_this();
  dispatchAsyncOnContextQueue([self, sampleBuffer] {
    if (auto delegate = self->delegate_.lock()) delegate->willOutputSampleBuffer(sampleBuffer);
    self->processVideoSampleBuffer(sampleBuffer);
    // Released whatever the processing returned, so a paused frame still frees the slot.
    self->frameRenderingSemaphore_.signal();
  });
}

bool PixVideoCamera::wantsSampleBuffer() {
  return captureSession_ && captureSession_->isRunning() && frameRenderingSemaphore_.available();
}

void PixVideoCamera::updateOrientationSendToTargets() {
  dispatchSyncOnContextQueue([&] {
    // Reads the camera position on the context queue, so a concurrent `rotateCamera` takes effect
    // on the next call.
    const bool back = cameraPosition() == plat::CaptureDevicePosition::Back;
    const bool mirrored = back ? mirrorRear_ : mirrorFront_;
    static const PixRotationMode kTable[4][4] = {
        // back, back mirrored, front, front mirrored
        {PixRotationRight, PixRotationRightFlipVertical, PixRotationRight, PixRotationRightFlipVertical},
        {PixRotationLeft, PixRotation180, PixRotationLeft, PixRotationRightFlipHorizontal},
        {PixRotationNone, PixRotationFlipVertical, PixRotation180, PixRotationFlipVertical},
        {PixRotation180, PixRotationFlipHorizontal, PixRotationNone, PixRotationFlipHorizontal},
    };
    // Rows follow the orientation value minus one, columns the camera and mirroring; e.g.
    // landscape right (3), front, unmirrored picks row 2, column 2: `PixRotation180`. Any other
    // orientation, such as the initial 0, keeps the previous rotation but still resends it.
    if (outputImageOrientation_ >= 1 && outputImageOrientation_ <= 4)
      outputRotation_ = kTable[outputImageOrientation_ - 1][(back ? 0 : 2) + (mirrored ? 1 : 0)];
    for (size_t i = 0; i < targets_.size(); ++i) targets_[i]->setInputRotation(outputRotation_, targetTextureIndices_[i]);
  });
}

// Each setter stores its value and recomputes the rotation at once.
void PixVideoCamera::setOutputImageOrientation(int orientation) {
  outputImageOrientation_ = orientation;
  updateOrientationSendToTargets();
}

void PixVideoCamera::setHorizontallyMirrorFrontFacingCamera(bool value) {
  mirrorFront_ = value;
  updateOrientationSendToTargets();
}

void PixVideoCamera::setHorizontallyMirrorRearFacingCamera(bool value) {
  mirrorRear_ = value;
  updateOrientationSendToTargets();
}

}  // namespace pix

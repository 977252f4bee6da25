#pragma once
// A sink that encodes the frames it receives, and sound buffers handed to
// it, into a movie file (H.264, and AAC for sound, in QuickTime or MPEG-4).
// Each frame is drawn into an offscreen target of the video size on the
// context queue, read back into a pixel buffer of the writer's pool and
// appended: at once, or with live encoding asynchronously on the writing
// queue. A buffer waiting to be appended is never drawn over: the pool hands
// out only buffers no one holds. A failed append, like a writer that cannot
// be made or started, goes to the failure block (or the delegate).
//
// In pull mode (`enableSynchronizationCallbacks`) the writer asks its
// suppliers for data on a reading queue per track, as fast as it encodes.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "pix/PixInput.h"
#include "pix/PixRenderTarget.h"
#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/gfx/Geometry.h"
#include "platform/media/SampleBuffer.h"

namespace plat {
class AssetWriter;
class AssetWriterInput;
class AssetWriterInputPixelBufferAdaptor;
class SerialQueue;
}  // namespace plat

namespace pix {

class GLProgram;

// Keys of the output settings.
inline constexpr const char* kPixVideoCodecKey = "AVVideoCodecKey";
inline constexpr const char* kPixVideoWidthKey = "AVVideoWidthKey";
inline constexpr const char* kPixVideoHeightKey = "AVVideoHeightKey";
inline constexpr const char* kPixEncodingLiveVideoKey = "EncodingLiveVideo";
inline constexpr const char* kPixNumberOfChannelsKey = "AVNumberOfChannelsKey";
inline constexpr const char* kPixSampleRateKey = "AVSampleRateKey";
inline constexpr const char* kPixEncoderBitRateKey = "AVEncoderBitRateKey";

class PixMovieWriterDelegate {
 public:
  virtual ~PixMovieWriterDelegate() = default;
  virtual void movieRecordingCompleted() {}
  virtual void movieRecordingFailedWithError(const plat::Error&) {}
};

class PixMovieWriter : public PixInput {
 public:
  using CompletionBlock = std::function<void()>;
  using FailureBlock = std::function<void(const plat::Error& error)>;
  using InputReadyCallback = std::function<bool()>;

  // A QuickTime movie with the default settings.
  PixMovieWriter(const std::string& movieURL, PixSize size);
  // `outputSettings` (may be null) must hold the codec, width and height keys.
  PixMovieWriter(const std::string& movieURL, PixSize size, const std::string& fileType,
                 const plat::Dictionary* outputSettings);
  ~PixMovieWriter() override;
  PixMovieWriter(const PixMovieWriter&) = delete;
  PixMovieWriter& operator=(const PixMovieWriter&) = delete;

  void initializeMovieWithOutputSettings(const plat::Dictionary* outputSettings);
  void startRecording();
  void startRecordingInOrientation(const plat::AffineTransform& orientationTransform);
  void cancelRecording();
  void finishRecording();
  // `handler` runs on the context queue once the file is complete.
  void finishRecordingWithCompletionHandler(std::function<void()> handler);
  void processAudioBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer);
  void enableSynchronizationCallbacks();

  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  int nextAvailableTextureIndex() override { return 0; }
  void setInputTexture(GLuint texture, int) override { inputTextureForMovieRendering_ = texture; }
  void setInputRotation(PixRotationMode rotation, int) override { inputRotation_ = rotation; }
  void setInputSize(PixSize, int) override {}
  PixSize maximumOutputSize() override { return videoSize_; }
  void endProcessing() override;
  bool shouldIgnoreUpdatesToThisTarget() override { return false; }
  void setTextureDelegate(PixTextureDelegate* delegate, int) override { textureDelegate_ = delegate; }
  void conserveMemoryForNextFrame() override {}
  bool wantsMonochromeInput() override { return false; }
  void setCurrentlyReceivingMonochromeInput(bool) override {}
  bool enabled() override { return enabled_.load(); }
  void setEnabled(bool value) { enabled_.store(value); }

  bool hasAudioTrack() const { return hasAudioTrack_.load(); }
  void setHasAudioTrack(bool value);
  // `audioSettings` (may be null): channels, sample rate and bit rate of the AAC track.
  void setHasAudioTrack(bool value, const plat::Dictionary* audioSettings);
  bool shouldPassthroughAudio() const { return shouldPassthroughAudio_; }
  void setShouldPassthroughAudio(bool value) { shouldPassthroughAudio_ = value; }
  bool shouldInvalidateAudioSampleWhenDone() const { return shouldInvalidateAudioSampleWhenDone_.load(); }
  void setShouldInvalidateAudioSampleWhenDone(bool value) { shouldInvalidateAudioSampleWhenDone_.store(value); }
  bool encodingLiveVideo() const { return encodingLiveVideo_.load(); }
  void setEncodingLiveVideo(bool value) { encodingLiveVideo_.store(value); }
  bool isPaused() const { return paused_.load(); }
  void setPaused(bool value) { paused_.store(value); }
  bool isRecording() const { return isRecording_.load(); }

  void setCompletionBlock(CompletionBlock block);
  void setFailureBlock(FailureBlock block);
  void setVideoInputReadyCallback(InputReadyCallback callback);
  void setAudioInputReadyCallback(InputReadyCallback callback);
  void setDelegate(std::weak_ptr<PixMovieWriterDelegate> delegate);

  plat::Dictionary metaData() const;
  void setMetaData(plat::Dictionary metaData);
  plat::AffineTransform transform() const;
  void setTransform(const plat::AffineTransform& transform);
  plat::MediaTime duration() const;

  const std::shared_ptr<plat::AssetWriter>& assetWriter() const { return assetWriter_; }
  // The queue of writer-state changes and live appends.
  plat::SerialQueue& movieWritingQueue() { return *movieWritingQueue_; }
  PixSize videoSize() const { return videoSize_; }

  void createDataFBO();
  void destroyDataFBO();

 private:
  void setFilterFBO();
  void renderAtInternalSize();
  // Starts writing when the writer has not yet; false (reported) on failure.
  bool startWritingIfNeeded();
  void startSessionIfNeeded(const plat::MediaTime& time, bool pullCallbackSet);
  void markFinished(bool video);
  void reportFailure(const plat::Error& error);
  void requestData(bool video);

  std::string movieURL_;
  std::string fileType_;
  PixSize videoSize_;
  std::shared_ptr<plat::AssetWriter> assetWriter_;
  std::optional<plat::Error> creationError_;
  std::shared_ptr<plat::AssetWriterInput> assetWriterVideoInput_;
  std::shared_ptr<plat::AssetWriterInput> assetWriterAudioInput_;
  std::unique_ptr<plat::AssetWriterInputPixelBufferAdaptor> assetWriterPixelBufferInput_;
  std::unique_ptr<plat::SerialQueue> movieWritingQueue_;
  std::unique_ptr<plat::SerialQueue> audioQueue_;
  std::unique_ptr<plat::SerialQueue> videoQueue_;

  PixRenderTarget movieTarget_;
  std::shared_ptr<GLProgram> colorSwizzlingProgram_;
  GLint colorSwizzlingPositionAttribute_ = -1;
  GLint colorSwizzlingTextureCoordinateAttribute_ = -1;
  GLint colorSwizzlingInputTextureUniform_ = -1;
  GLuint inputTextureForMovieRendering_ = 0;
  PixRotationMode inputRotation_ = PixRotationNone;
  PixTextureDelegate* textureDelegate_ = nullptr;  // stored only

  mutable std::mutex timeMutex_;
  plat::MediaTime startTime_;
  plat::MediaTime previousFrameTime_;
  plat::MediaTime previousAudioTime_;

  std::atomic<bool> isRecording_{false};
  std::atomic<bool> alreadyFinishedRecording_{false};
  std::atomic<bool> videoEncodingIsFinished_{false};
  std::atomic<bool> audioEncodingIsFinished_{false};
  std::atomic<bool> hasAudioTrack_{false};
  bool shouldPassthroughAudio_ = false;
  std::atomic<bool> shouldInvalidateAudioSampleWhenDone_{false};
  std::atomic<bool> encodingLiveVideo_{true};
  std::atomic<bool> enabled_{true};
  std::atomic<bool> paused_{false};

  mutable std::mutex callbackMutex_;
  CompletionBlock completionBlock_;
  FailureBlock failureBlock_;
  InputReadyCallback videoInputReadyCallback_;
  InputReadyCallback audioInputReadyCallback_;
  std::weak_ptr<PixMovieWriterDelegate> delegate_;
};

}  // namespace pix

/*
 * Encodes frames and sound into a movie file with the platform asset writer. Frames arrive through
 * newFrameReadyAtTime: each is drawn into an offscreen target on the context queue, read back into
 * a fresh pixel buffer from the adaptor's pool, and appended. With live encoding the append runs
 * later on movieWritingQueue_; otherwise it runs at once on the caller's thread. Writer state
 * changes (start, session start, finish, cancel) go through movieWritingQueue_, and the first
 * frame or sample time, kept in startTime_ under timeMutex_, opens the session. In pull mode,
 * requestData gives each track its own reading queue, which calls the supplier callbacks until
 * they run dry.
 */
#include "pix/PixMovieWriter.h"

#include <chrono>
#include <thread>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixFilter.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/gl/QuadDraw.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/movie/AssetWriter.h"
#include "platform/media/movie/AssetWriterInputPixelBufferAdaptor.h"

namespace pix {

namespace {

constexpr const char* kQueuePrefix = "org.vexlo.Pix.";

// Formats a time as value, timescale and seconds, for example value 600 at timescale 600 gives
// "{600/600 = 1.000}".
std::string timeText(const plat::MediaTime& time) {
  return plat::format("{%lld/%d = %.3f}", static_cast<long long>(time.value), time.timescale, time.seconds());
}

// Returns the fallback when the key is absent or its value is not a number, so a missing channel
// count keeps the default.
int intSetting(const plat::Dictionary& settings, const char* key, int fallback) {
  auto it = settings.find(key);
  return it != settings.end() && it->second.isNumber() ? static_cast<int>(it->second.asInt()) : fallback;
}

}  // namespace

PixMovieWriter::PixMovieWriter(const std::string& movieURL, PixSize size)
    : PixMovieWriter(movieURL, size, plat::kFileTypeQuickTimeMovie, nullptr) {}

PixMovieWriter::PixMovieWriter(const std::string& movieURL, PixSize size, const std::string& fileType,
                               const plat::Dictionary* outputSettings)
    : movieURL_(movieURL), fileType_(fileType), videoSize_(size) {
  movieWritingQueue_ = std::make_unique<plat::SerialQueue>(std::string(kQueuePrefix) + "movieWritingQueue");
  if (outputSettings) {
    auto it = outputSettings->find(kPixEncodingLiveVideoKey);
    // Read before initializeMovieWithOutputSettings, because that call passes this flag to the
    // video input's real-time setting.
    if (it != outputSettings->end() && it->second.isNumber()) encodingLiveVideo_.store(it->second.asBool());
  }
  // A valid time of negative infinity is not numeric, so duration() skips it and no real first
  // frame time can equal it.
  previousFrameTime_ = {0, 0, plat::MediaTime::kValid | plat::MediaTime::kNegativeInfinity, 0};
  previousAudioTime_ = previousFrameTime_;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // Read-backs give RGBA; the pixel buffers hold BGRA.
    colorSwizzlingProgram_ = PixContext::sharedImageProcessingContext().programForVertexShaderString(
        kPixVertexShaderString, PixContext::supportsFastTextureUpload() ? kPixPassthroughFragmentShaderString
                                                                        : kPixColorSwizzlingFragmentShaderString);
    // A program that is already initialized is used as it is; attributes are added and the program
    // linked only for one that is not.
    if (!colorSwizzlingProgram_->initialized()) {
      colorSwizzlingProgram_->addAttribute("position");
      colorSwizzlingProgram_->addAttribute("inputTextureCoordinate");
      colorSwizzlingProgram_->linkOrAbort();
    }
    colorSwizzlingPositionAttribute_ = static_cast<GLint>(colorSwizzlingProgram_->attributeIndex("position"));
    colorSwizzlingTextureCoordinateAttribute_ =
        static_cast<GLint>(colorSwizzlingProgram_->attributeIndex("inputTextureCoordinate"));
    colorSwizzlingInputTextureUniform_ = colorSwizzlingProgram_->uniformIndex("inputImageTexture");
    PixContext::setActiveShaderProgram(colorSwizzlingProgram_);
    glEnableVertexAttribArray(static_cast<GLuint>(colorSwizzlingPositionAttribute_));
    glEnableVertexAttribArray(static_cast<GLuint>(colorSwizzlingTextureCoordinateAttribute_));
  });
  // On failure this leaves assetWriter_ null, and every later method that checks for it does
  // nothing.
  initializeMovieWithOutputSettings(outputSettings);
}

PixMovieWriter::~PixMovieWriter() {
  // Pull requests stop before their queues go; queued appends run first.
  if (assetWriterVideoInput_) assetWriterVideoInput_->markAsFinished();
  if (assetWriterAudioInput_) assetWriterAudioInput_->markAsFinished();
  // The reading queues are destroyed before the writing queue, which their pull loops sync onto
  // when a track runs dry.
  videoQueue_.reset();
  audioQueue_.reset();
  movieWritingQueue_.reset();
  destroyDataFBO();
}

void PixMovieWriter::initializeMovieWithOutputSettings(const plat::Dictionary* outputSettings) {
  isRecording_.store(false);
  enabled_.store(true);
  auto writer = plat::AssetWriter::create(movieURL_, fileType_);
  // A writer that cannot be made is reported here and kept in creationError_, and the inputs are
  // never created.
  if (!writer) {
    // Kept, so that starting to record reports it too: the blocks are
    // usually set after the writer is made.
    creationError_ = writer.error();
    plat::logf("Error: %@", writer.error().description());
    reportFailure(writer.error());
    return;
  }
  assetWriter_ = *writer;
  // Writes a movie fragment every second, so that an interrupted recording keeps what was written
  // up to the last fragment.
  assetWriter_->setMovieFragmentInterval(plat::MediaTime::make(1000, 1000));
  plat::VideoOutputSettings settings;
  if (outputSettings) {
    // Each of the three keys is required; a missing one stops with an assertion instead of falling
    // back to videoSize_.
    if (!outputSettings->count(kPixVideoCodecKey) || !outputSettings->count(kPixVideoWidthKey) ||
        !outputSettings->count(kPixVideoHeightKey))
      plat::assertionFailed("OutputSettings is missing required parameters.");
    settings.codec = outputSettings->at(kPixVideoCodecKey).asString();
    settings.width = static_cast<int>(outputSettings->at(kPixVideoWidthKey).asInt());
    settings.height = static_cast<int>(outputSettings->at(kPixVideoHeightKey).asInt());
  } else {
    settings.width = static_cast<int>(videoSize_.width);
    settings.height = static_cast<int>(videoSize_.height);
  }
  assetWriterVideoInput_ = plat::AssetWriterInput::videoInput(settings);
  assetWriterVideoInput_->setExpectsMediaDataInRealTime(encodingLiveVideo_.load());
  // The adaptor's buffers always take videoSize_, not the width and height given in the output
  // settings.
  assetWriterPixelBufferInput_ = std::make_unique<plat::AssetWriterInputPixelBufferAdaptor>(
      assetWriterVideoInput_, static_cast<int>(videoSize_.width), static_cast<int>(videoSize_.height));
  assetWriter_->addInput(assetWriterVideoInput_);
}

bool PixMovieWriter::startWritingIfNeeded() {
  // Any status other than Unknown counts as already started, so repeated calls start the writer at
  // most once.
  if (assetWriter_->status() != plat::AssetWriterStatus::Unknown) return true;
  if (assetWriter_->startWriting()) return true;
  plat::logf("Error: %@", assetWriter_->error().description());
  reportFailure(assetWriter_->error());
  return false;
}

void PixMovieWriter::startRecording() {
  if (!assetWriter_) {
    if (creationError_) reportFailure(*creationError_);
    return;
  }
  alreadyFinishedRecording_.store(false);
  // Reset so that the first frame or sample after this start opens a new session at its own time.
  isRecording_.store(true);
  {
    std::lock_guard<std::mutex> lock(timeMutex_);
    startTime_ = plat::MediaTime::invalid();
  }
  bool audioCallbackSet;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    audioCallbackSet = static_cast<bool>(audioInputReadyCallback_);
  }
  movieWritingQueue_->sync([&] {
    // With an audio pull callback set, enableSynchronizationCallbacks starts the writer, so
    // writing does not start here.
    if (!audioCallbackSet) startWritingIfNeeded();
  });
}

void PixMovieWriter::startRecordingInOrientation(const plat::AffineTransform& orientationTransform) {
  setTransform(orientationTransform);
  startRecording();
}

void PixMovieWriter::markFinished(bool video) {
  // The flag makes marking a track finished happen once, whether finishRecording, cancelRecording
  // or a pull loop that ran dry asks first.
  auto& flag = video ? videoEncodingIsFinished_ : audioEncodingIsFinished_;
  auto& input = video ? assetWriterVideoInput_ : assetWriterAudioInput_;
  if (!input || flag.load()) return;
  // An input may only be marked finished while the writer is writing; in any other state this
  // returns without setting the flag.
  if (assetWriter_->status() != plat::AssetWriterStatus::Writing) return;
  flag.store(true);
  input->markAsFinished();
}

void PixMovieWriter::cancelRecording() {
  if (!assetWriter_ || assetWriter_->status() == plat::AssetWriterStatus::Completed) return;
  isRecording_.store(false);
  movieWritingQueue_->sync([&] {
    // Set before cancelling, so that a later endProcessing does not run the completion block for a
    // cancelled recording.
    alreadyFinishedRecording_.store(true);
    markFinished(true);
    markFinished(false);
    assetWriter_->cancelWriting();
  });
}

void PixMovieWriter::finishRecording() { finishRecordingWithCompletionHandler(nullptr); }

void PixMovieWriter::finishRecordingWithCompletionHandler(std::function<void()> handler) {
  // Running on the context queue and then on the writing queue means no frame is halfway through
  // being drawn, and live appends queued earlier run before the inputs are closed.
  dispatchSyncOnContextQueue([&] {
    movieWritingQueue_->sync([&] {
      isRecording_.store(false);
      if (assetWriter_) {
        const plat::AssetWriterStatus status = assetWriter_->status();
        // A writer that never started (Unknown) or has already ended is not finished again, but
        // the handler still runs.
        if (status != plat::AssetWriterStatus::Completed && status != plat::AssetWriterStatus::Cancelled &&
            status != plat::AssetWriterStatus::Unknown) {
          markFinished(true);
          markFinished(false);
          assetWriter_->finishWriting();
          // A file that could not be completed is a failure, not a finished movie.
          if (status == plat::AssetWriterStatus::Writing &&
              assetWriter_->status() == plat::AssetWriterStatus::Failed)
            reportFailure(assetWriter_->error());
        }
      }
      // Queued asynchronously, so the handler runs after both synchronous blocks have returned.
      if (handler) dispatchAsyncOnContextQueue(handler);
    });
  });
}

// Locking twice means the common case, a session already started, does not wait on the writing
// queue; the second check inside it settles a race between the first video frame and the first
// audio sample.
void PixMovieWriter::startSessionIfNeeded(const plat::MediaTime& time, bool pullCallbackSet) {
  {
    std::lock_guard<std::mutex> lock(timeMutex_);
    if (startTime_.isValid()) return;
  }
  movieWritingQueue_->sync([&] {
    std::lock_guard<std::mutex> lock(timeMutex_);
    if (startTime_.isValid()) return;
    // In pull mode enableSynchronizationCallbacks has already started writing; otherwise it is
    // started here, and a failure leaves startTime_ invalid so the next frame tries again.
    if (!pullCallbackSet && !startWritingIfNeeded()) return;
    assetWriter_->startSessionAtSourceTime(time);
    startTime_ = time;
  });
}

void PixMovieWriter::newFrameReadyAtTime(const plat::MediaTime& frameTime, int) {
  if (!isRecording_.load() || !assetWriter_ || !frameTime.isValid() || frameTime.isIndefinite()) return;
  {
    std::lock_guard<std::mutex> lock(timeMutex_);
    // A frame with the same time as the last one is skipped, because the file cannot take two
    // samples at one time.
    if (frameTime == previousFrameTime_) return;
  }
  bool videoCallbackSet;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    videoCallbackSet = static_cast<bool>(videoInputReadyCallback_);
  }
  startSessionIfNeeded(frameTime, videoCallbackSet);
  const bool live = encodingLiveVideo_.load();
  // In live mode a busy input drops the frame before any drawing; otherwise the frame is drawn and
  // the append checks again.
  if (!assetWriterVideoInput_->isReadyForMoreMediaData() && live) {
    plat::logf("1: Had to drop a video frame: %@", timeText(frameTime));
    return;
  }
  // Every frame gets a buffer that no append still holds.
  std::shared_ptr<plat::PixelBuffer> buffer = assetWriterPixelBufferInput_->pixelBufferPool()->createPixelBuffer();
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    renderAtInternalSize();
    // glFinish makes sure the draw has completed before the pixels are read into the buffer.
    glFinish();
    buffer->lockBaseAddress();
    movieTarget_.read(buffer->baseAddress());
  });
  {
    std::lock_guard<std::mutex> lock(timeMutex_);
    // Recorded before the append, so a duplicate time is skipped even if this frame is later
    // dropped.
    previousFrameTime_ = frameTime;
  }
  auto append = [this, buffer, frameTime] {
    // Appends encode at once, so the input is ready now or not at all:
    // there is nothing to wait for on the caller's run loop.
    if (assetWriterVideoInput_->isReadyForMoreMediaData()) {
      if (!assetWriterPixelBufferInput_->appendPixelBuffer(*buffer, frameTime)) {
        plat::logf("Problem appending pixel buffer at time: %@", timeText(frameTime));
        reportFailure(assetWriter_->error());
      }
    } else {
      plat::logf("2: Had to drop a video frame: %@", timeText(frameTime));
    }
    // The buffer locked during read-back is unlocked whether the append succeeded, failed or was
    // dropped.
    buffer->unlockBaseAddress();
  };
  if (live) movieWritingQueue_->async(append);
  else append();
}

void PixMovieWriter::processAudioBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer) {
  if (!isRecording_.load() || !hasAudioTrack_.load() || !assetWriterAudioInput_ || !sampleBuffer) return;
  const plat::MediaTime time = sampleBuffer->presentationTime;
  bool audioCallbackSet;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    audioCallbackSet = static_cast<bool>(audioInputReadyCallback_);
  }
  startSessionIfNeeded(time, audioCallbackSet);
  const bool live = encodingLiveVideo_.load();
  // Read once here, so a sample is invalidated or not by the setting in force when it arrived,
  // even if the append runs later.
  const bool invalidate = shouldInvalidateAudioSampleWhenDone_.load();
  if (!assetWriterAudioInput_->isReadyForMoreMediaData() && live) {
    plat::logf("1: Had to drop an audio frame: %@", timeText(time));
    if (invalidate) sampleBuffer->invalidate();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(timeMutex_);
    previousAudioTime_ = time;
  }
  auto append = [this, sampleBuffer, time, invalidate] {
    if (assetWriterAudioInput_->isReadyForMoreMediaData()) {
      if (!assetWriterAudioInput_->appendSampleBuffer(*sampleBuffer)) {
        plat::logf("Problem appending audio buffer at time: %@", timeText(time));
        reportFailure(assetWriter_->error());
      }
    } else {
      plat::logf("2: Had to drop an audio frame %@", timeText(time));
    }
    if (invalidate) sampleBuffer->invalidate();
  };
  if (live) movieWritingQueue_->async(append);
  else append();
}

void PixMovieWriter::requestData(bool video) {
  auto& queue = video ? videoQueue_ : audioQueue_;
  auto input = video ? assetWriterVideoInput_ : assetWriterAudioInput_;
  // Each call replaces the track's reading queue with a new one named for the track.
  queue = std::make_unique<plat::SerialQueue>(std::string(kQueuePrefix) +
                                              (video ? "videoReadingQueue" : "audioReadingQueue"));
  input->requestMediaDataWhenReadyOnQueue(queue.get(), [this, video, input] {
    // While paused, the block sleeps 10 ms and returns without asking the supplier for data.
    if (paused_.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return;
    }
    while (!paused_.load() && input->isReadyForMoreMediaData()) {
      InputReadyCallback callback;
      {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        // Copied under the lock and called without it, so the supplier can replace the callbacks
        // while it runs.
        callback = video ? videoInputReadyCallback_ : audioInputReadyCallback_;
      }
      // A callback that returns true has supplied data; false, or no callback at all, means the
      // track is done and its input is marked finished.
      if (callback && callback()) continue;
      movieWritingQueue_->sync([&] { markFinished(video); });
      break;
    }
  });
}

void PixMovieWriter::enableSynchronizationCallbacks() {
  if (!assetWriter_) return;
  bool video, audio;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    video = static_cast<bool>(videoInputReadyCallback_);
    // Audio is pulled only if setHasAudioTrack has created an audio input.
    audio = static_cast<bool>(audioInputReadyCallback_) && assetWriterAudioInput_;
  }
  // Syncing onto the writing queue from inside it is not possible, so on that queue the start is
  // skipped; if writing fails to start, nothing is requested.
  if ((video || audio) && !movieWritingQueue_->isCurrent()) {
    bool started = true;
    movieWritingQueue_->sync([&] { started = startWritingIfNeeded(); });
    if (!started) return;
  }
  if (video) requestData(true);
  if (audio) requestData(false);
}

void PixMovieWriter::endProcessing() {
  CompletionBlock completion;
  std::shared_ptr<PixMovieWriterDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    completion = completionBlock_;
    delegate = delegate_.lock();
  }
  if (completion) {
    // The exchange lets the completion block run at most once per recording; startRecording clears
    // the flag again. The delegate, by contrast, is told on every call.
    if (!alreadyFinishedRecording_.exchange(true)) completion();
  } else if (delegate) {
    delegate->movieRecordingCompleted();
  }
}

void PixMovieWriter::reportFailure(const plat::Error& error) {
  FailureBlock failure;
  std::shared_ptr<PixMovieWriterDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    failure = failureBlock_;
    delegate = delegate_.lock();
  }
  // The failure block takes precedence over the delegate; both are copied under the lock and
  // called without it, so they may call the setters, which lock the same non-recursive mutex.
  if (failure) failure(error);
  else if (delegate) delegate->movieRecordingFailedWithError(error);
}

void PixMovieWriter::setHasAudioTrack(bool value) { setHasAudioTrack(value, nullptr); }

void PixMovieWriter::setHasAudioTrack(bool value, const plat::Dictionary* audioSettings) {
  hasAudioTrack_.store(value);
  // The audio input is made at most once and only with a writer; turning the track off keeps the
  // input, but processAudioBuffer then drops every sample.
  if (!value || !assetWriter_ || assetWriterAudioInput_) return;
  // Sound is always encoded as AAC here: passing samples through unencoded
  // takes the same defaults.
  plat::AudioOutputSettings settings;
  settings.sampleRate = plat::kMicrophoneSampleRate;
  // The given settings are ignored when passthrough is set, so the track keeps the microphone
  // sample rate and the default channels and bit rate.
  if (audioSettings && !shouldPassthroughAudio_) {
    settings.channels = intSetting(*audioSettings, kPixNumberOfChannelsKey, settings.channels);
    settings.sampleRate = intSetting(*audioSettings, kPixSampleRateKey, settings.sampleRate);
    settings.bitRate = intSetting(*audioSettings, kPixEncoderBitRateKey, settings.bitRate);
  }
  assetWriterAudioInput_ = plat::AssetWriterInput::audioInput(settings);
  assetWriterAudioInput_->setExpectsMediaDataInRealTime(encodingLiveVideo_.load());
  assetWriter_->addInput(assetWriterAudioInput_);
}

void PixMovieWriter::setCompletionBlock(CompletionBlock block) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  completionBlock_ = std::move(block);
}

void PixMovieWriter::setFailureBlock(FailureBlock block) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  failureBlock_ = std::move(block);
}

void PixMovieWriter::setVideoInputReadyCallback(InputReadyCallback callback) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  videoInputReadyCallback_ = std::move(callback);
}

void PixMovieWriter::setAudioInputReadyCallback(InputReadyCallback callback) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  audioInputReadyCallback_ = std::move(callback);
}

void PixMovieWriter::setDelegate(std::weak_ptr<PixMovieWriterDelegate> delegate) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  delegate_ = std::move(delegate);
}

plat::Dictionary PixMovieWriter::metaData() const { return assetWriter_ ? assetWriter_->metadata() : plat::Dictionary{}; }

void PixMovieWriter::setMetaData(plat::Dictionary metaData) {
  if (assetWriter_) assetWriter_->setMetadata(std::move(metaData));
}

plat::AffineTransform PixMovieWriter::transform() const {
  // With no video input, this returns a transform whose six numbers are all zero, not the
  // identity.
  return assetWriterVideoInput_ ? assetWriterVideoInput_->transform() : plat::AffineTransform{0, 0, 0, 0, 0, 0};
}

void PixMovieWriter::setTransform(const plat::AffineTransform& transform) {
  if (assetWriterVideoInput_) assetWriterVideoInput_->setTransform(transform);
}

plat::MediaTime PixMovieWriter::duration() const {
  std::lock_guard<std::mutex> lock(timeMutex_);
  if (!startTime_.isNumeric()) return plat::MediaTime::make(0, 1);
  // Uses the last video time, or the last audio time if no frame was written; for example, a start
  // of 2.0 s and a last frame at 5.5 s give 3.5 s.
  plat::MediaTime last = previousFrameTime_.isNumeric() ? previousFrameTime_ : previousAudioTime_;
  if (!last.isNumeric()) return plat::MediaTime::make(0, 1);
  return plat::MediaTime::fromSeconds(last.seconds() - startTime_.seconds());
}

void PixMovieWriter::createDataFBO() {
  // Called for every frame through setFilterFBO, so the target is bound at the video size before
  // each draw.
  movieTarget_.bind(static_cast<int>(videoSize_.width), static_cast<int>(videoSize_.height));
}

void PixMovieWriter::destroyDataFBO() {
  // The target is destroyed with the image processing context current on its queue, which the GL
  // calls that free it need.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    movieTarget_.destroy();
  });
}

void PixMovieWriter::setFilterFBO() { createDataFBO(); }

void PixMovieWriter::renderAtInternalSize() {
  PixContext::setActiveShaderProgram(colorSwizzlingProgram_);
  setFilterFBO();
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE4);
  // The input texture is bound on unit 4, and the sampler uniform is set to that unit to match.
  glBindTexture(GL_TEXTURE_2D, inputTextureForMovieRendering_);
  glUniform1i(colorSwizzlingInputTextureUniform_, 4);
  // The rotation is applied through the texture coordinates, so the quad itself always covers the
  // whole target.
  plat::drawQuad(colorSwizzlingPositionAttribute_, PixFilter::kImageVertices, colorSwizzlingTextureCoordinateAttribute_,
                 PixFilter::textureCoordinatesForRotation(inputRotation_));
}

}  // namespace pix

/*
 * Reads a movie asset one sample at a time: video frames are uploaded into the output texture for
 * the targets, and audio goes to an audio encoding target. startProcessing either loads a URL on a
 * global queue or uses the asset it was given. processAsset then reads in a loop on the current
 * thread, or hands per-frame read callbacks to a synchronized movie writer. mutex_ guards asset_,
 * reader_, delegate_ and error_; the finished and looping flags are atomics. Reading ends in
 * endProcessing, which tells the targets, clears the writer callbacks and notifies the delegate
 * once. Failures go through reportFailure, which records only the first error per start.
 */
#include "pix/PixMovie.h"

#include <chrono>
#include <thread>

#include "pix/PixContext.h"
#include "pix/PixMovieWriter.h"
#include "platform/core/GlobalQueue.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gl/TextureUpload.h"
#include "platform/media/movie/Asset.h"
#include "platform/media/movie/AssetReader.h"

namespace pix {

namespace {

// A steady clock keeps pacing unaffected by changes to the system time. Its epoch is arbitrary,
// and only differences between readings are used.
double wallClockSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The run loop defaults to main; it is where a looping restart is posted.
std::shared_ptr<PixMovie> PixMovie::createWithURL(const std::string& url, plat::RunLoop* loop) {
  std::shared_ptr<PixMovie> movie(new PixMovie(loop ? *loop : plat::RunLoop::main()));
  movie->textureCacheSetup();
  movie->url_ = url;
  return movie;
}

std::shared_ptr<PixMovie> PixMovie::createWithAsset(std::shared_ptr<plat::Asset> asset, plat::RunLoop* loop) {
  std::shared_ptr<PixMovie> movie(new PixMovie(loop ? *loop : plat::RunLoop::main()));
  movie->textureCacheSetup();
  movie->asset_ = std::move(asset);
  return movie;
}

PixMovie::~PixMovie() = default;

void PixMovie::textureCacheSetup() {
  // Frames arrive as BGRA and are uploaded into the output texture, which
  // the first frame makes; without a texture cache there is nothing to set up.
}

// Set this before startProcessing: processAsset checks this writer to choose callback-driven
// reading over its own loop.
void PixMovie::enableSynchronizedEncodingUsingMovieWriter(std::shared_ptr<PixMovieWriter> writer) {
  synchronizedMovieWriter_ = std::move(writer);
  synchronizedMovieWriter_->setEncodingLiveVideo(false);
}

std::shared_ptr<plat::Asset> PixMovie::asset() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return asset_;
}

std::shared_ptr<plat::AssetReader> PixMovie::assetReader() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reader_;
}

void PixMovie::setDelegate(std::weak_ptr<PixMovieDelegate> delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
}

std::optional<plat::Error> PixMovie::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

// error_ is cleared first so that reportFailure can report again for this run.
void PixMovie::startProcessing() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error_.reset();
  }
  // With no URL, the asset must already be set. Reading then runs synchronously on the caller's
  // thread, and a null asset does nothing without reporting.
  if (url_.empty()) {
    processAsset();
    return;
  }
  // Only the URL path arms keepLooping_ and resets the pacing baseline; a movie given an asset
  // skips both.
  if (shouldRepeat_.load()) keepLooping_.store(true);
  // The baseline is media time zero at the current clock reading, so the first frame waits until
  // its own presentation time.
  previousFrameTime_ = plat::MediaTime::make(0, 1);
  previousActualFrameTime_ = wallClockSeconds();
  // Loading and reading run here, off the context queue: each frame visits
  // the context queue only to be rendered.
  auto self = shared_from_this();
  // The lambda holds a shared pointer, so the movie stays alive until loading finishes.
  plat::GlobalQueue::get(plat::QueuePriority::Default).async([self] {
    auto asset = plat::Asset::load(self->url_);
    if (!asset) {
      self->reportFailure(asset.error());
      return;
    }
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->asset_ = *asset;
    }
    self->processAsset();
  });
}

// Only the first video track and the first audio track are read. Audio is read only when an audio
// encoding target exists.
std::shared_ptr<plat::AssetReader> PixMovie::createAssetReader() {
  auto asset = this->asset();
  if (!asset) return nullptr;
  auto reader = plat::AssetReader::create(asset);
  auto videoTracks = asset->tracksWithMediaType(plat::MediaType::Video);
  if (!videoTracks.empty()) reader->addOutput(videoTracks.front());
  auto audioTracks = asset->tracksWithMediaType(plat::MediaType::Audio);
  if (!audioTracks.empty() && audioEncodingTarget_) {
    audioEncodingTarget_->setShouldInvalidateAudioSampleWhenDone(true);
    reader->addOutput(audioTracks.front());
  }
  return reader;
}

void PixMovie::processAsset() {
  auto reader = createAssetReader();
  if (!reader) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reader_ = reader;
  }
  // Audio counts as finished until an audio output is found, so a reader with video only ends when
  // its video ends.
  videoEncodingIsFinished_.store(false);
  audioEncodingIsFinished_.store(true);
  std::shared_ptr<plat::AssetReaderTrackOutput> audioOutput, videoOutput;
  // Any output that is not audio is treated as video.
  for (auto& output : reader->outputs()) {
    if (output->mediaType() == plat::MediaType::Audio) {
      audioOutput = output;
      audioEncodingIsFinished_.store(false);
    } else {
      videoOutput = output;
    }
  }
  if (!reader->startReading()) {
    plat::logf("Error reading from file at URL: %@", url_.empty() ? reader->asset()->path() : url_);
    reportFailure(reader->error());
    return;
  }

  // The callbacks hold weak references, so the writer does not keep the movie alive; once the
  // movie is gone they return false.
  if (synchronizedMovieWriter_) {
    std::weak_ptr<PixMovie> weak = weak_from_this();
    synchronizedMovieWriter_->setVideoInputReadyCallback([weak, videoOutput] {
      auto self = weak.lock();
      return self && self->readNextVideoFrameFromOutput(videoOutput);
    });
    if (audioOutput) {
      synchronizedMovieWriter_->setAudioInputReadyCallback([weak, audioOutput] {
        auto self = weak.lock();
        return self && self->readNextAudioSampleFromOutput(audioOutput);
      });
    }
    synchronizedMovieWriter_->enableSynchronizationCallbacks();
    return;
  }

  // The loop runs while the reader is reading and, when repeating is on, only while keepLooping_
  // is set. It stops once both streams are finished. Each pass reads one video frame, then one
  // audio sample.
  while (reader->status() == plat::AssetReaderStatus::Reading && (!shouldRepeat_.load() || keepLooping_.load()) &&
         !(videoEncodingIsFinished_.load() && audioEncodingIsFinished_.load())) {
    readNextVideoFrameFromOutput(videoOutput);
    if (audioOutput && !audioEncodingIsFinished_.load()) readNextAudioSampleFromOutput(audioOutput);
  }
  switch (reader->status()) {
    case plat::AssetReaderStatus::Completed:
      // To loop, reader_ is cleared and startProcessing is posted to the run loop, so the next
      // pass builds a fresh reader.
      reader->cancelReading();
      if (keepLooping_.load()) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          reader_.reset();
        }
        auto self = shared_from_this();
        loop_.post([self] { self->startProcessing(); });
      } else {
        endProcessing();
      }
      break;
    case plat::AssetReaderStatus::Failed:
      reportFailure(reader->error());
      break;
    default:
      break;
  }
}

// Sleeps for the gap between media time and elapsed time. With frames 0.0333 s apart and 0.010 s
// already elapsed, it sleeps about 23 ms. It never sleeps when reading is behind. The baseline is
// reset after the sleep.
void PixMovie::paceFrame(const plat::MediaTime& time) {
  const float mediaInterval = static_cast<float>(time.seconds() - previousFrameTime_.seconds());
  const double now = wallClockSeconds();
  const float actualInterval = static_cast<float>(now - previousActualFrameTime_);
  if (mediaInterval > actualInterval)
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>((mediaInterval - actualInterval) * 1e6f)));
  previousFrameTime_ = time;
  previousActualFrameTime_ = wallClockSeconds();
}

// Returns true only when a frame was delivered; the writer callback passes this result on.
bool PixMovie::readNextVideoFrameFromOutput(const std::shared_ptr<plat::AssetReaderTrackOutput>& output) {
  auto reader = assetReader();
  if (reader && reader->status() == plat::AssetReaderStatus::Reading && !videoEncodingIsFinished_.load()) {
    auto sample = output ? output->copyNextSampleBuffer() : nullptr;
    if (sample) {
      if (playAtActualSpeed_.load()) paceFrame(sample->presentationTime);
      // The render runs synchronously on the context queue. The sample is invalidated only
      // afterwards, because the upload reads its buffer.
      dispatchSyncOnContextQueue([&] { processMovieFrame(*sample); });
      sample->invalidate();
      return true;
    }
    // A file that breaks part-way is a failure, not the end of the movie.
    if (reader->status() == plat::AssetReaderStatus::Failed) {
      reportFailure(reader->error());
      return false;
    }
    // While looping is armed, running out of data does not mark the stream finished; the reading
    // loop ends on the reader's status instead.
    if (!keepLooping_.load()) {
      videoEncodingIsFinished_.store(true);
      // Whichever stream finishes second calls endProcessing.
      if (audioEncodingIsFinished_.load()) endProcessing();
    }
    return false;
  }
  // In writer mode, a callback that arrives after completion ends processing.
  if (synchronizedMovieWriter_ && reader && reader->status() == plat::AssetReaderStatus::Completed) endProcessing();
  return false;
}

bool PixMovie::readNextAudioSampleFromOutput(const std::shared_ptr<plat::AssetReaderTrackOutput>& output) {
  auto reader = assetReader();
  if (reader && reader->status() == plat::AssetReaderStatus::Reading && !audioEncodingIsFinished_.load()) {
    auto sample = output ? output->copyNextSampleBuffer() : nullptr;
    if (sample) {
      // With no audio target, the sample is dropped but the call still returns true.
      if (audioEncodingTarget_) audioEncodingTarget_->processAudioBuffer(sample);
      return true;
    }
    if (reader->status() == plat::AssetReaderStatus::Failed) {
      reportFailure(reader->error());
      return false;
    }
    if (!keepLooping_.load()) {
      audioEncodingIsFinished_.store(true);
      if (videoEncodingIsFinished_.load()) endProcessing();
    }
    return false;
  }
  if (synchronizedMovieWriter_ && reader && reader->status() == plat::AssetReaderStatus::Completed) endProcessing();
  return false;
}

void PixMovie::processMovieFrame(const plat::SampleBuffer& sampleBuffer) {
  // A sample without an image buffer is skipped, and targets are not notified.
  if (sampleBuffer.imageBuffer) processMovieFrame(*sampleBuffer.imageBuffer, sampleBuffer.presentationTime);
}

void PixMovie::processMovieFrame(const plat::PixelBuffer& pixelBuffer, const plat::MediaTime& time) {
  const auto start = std::chrono::steady_clock::now();
  const int width = pixelBuffer.width(), height = pixelBuffer.height();
  // The processing context must be current before any of the GL calls below.
  PixContext::useImageProcessingContext();
  initializeOutputTextureIfNeeded();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, outputTexture_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const PixTextureOptions& options = outputTextureOptions_;
  // The reader's frames have rows of exactly width x 4 bytes.
  if (outputTexture_.get() == uploadedTexture_ && width == uploadedWidth_ && height == uploadedHeight_) {
    // Storage is reused only for the same texture at the same size. A 1920x1080 frame after a
    // 1280x720 one reallocates and records the new size.
    plat::texSubImage2D(width, height, options.format, options.type, pixelBuffer.baseAddress());
  } else {
    plat::texImage2D(static_cast<GLenum>(options.internalFormat), width, height, options.format, options.type,
                     pixelBuffer.baseAddress());
    uploadedTexture_ = outputTexture_.get();
    uploadedWidth_ = width;
    uploadedHeight_ = height;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // The texture is made by the first frame, after the targets were attached,
  // so every frame names it.
  auto targets = targets_;
  // Each target receives its size, texture and delegate before newFrameReadyAtTime, which renders
  // from those values. Copies guard against the target list changing during the loop.
  auto indices = targetTextureIndices_;
  for (size_t i = 0; i < targets.size(); ++i) {
    targets[i]->setInputSize({static_cast<float>(width), static_cast<float>(height)}, indices[i]);
    targets[i]->setInputTexture(outputTexture_.get(), indices[i]);
    targets[i]->setTextureDelegate(this, indices[i]);
    targets[i]->newFrameReadyAtTime(time, indices[i]);
  }
  // The measured time covers both the upload and the targets' rendering.
  if (runBenchmark_.load())
    plat::logf("Current frame time : %f ms",
               1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void PixMovie::endProcessing() {
  // Clearing keepLooping_ ends a repeating read loop and stops a completed pass from restarting.
  keepLooping_.store(false);
  dispatchSyncOnContextQueue([&] {
    auto targets = targets_;
    for (auto& target : targets) target->endProcessing();
  });
  if (synchronizedMovieWriter_) {
    // Replacing the callbacks with ones that return false stops the writer from pulling more
    // samples from this movie.
    synchronizedMovieWriter_->setVideoInputReadyCallback([] { return false; });
    synchronizedMovieWriter_->setAudioInputReadyCallback([] { return false; });
  }
  std::shared_ptr<PixMovieDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The delegate is taken and cleared under the lock, so it is told at most once per delegate
    // set. It is called outside the lock.
    delegate = delegate_.lock();
    delegate_.reset();
  }
  if (delegate) delegate->didCompletePlayingMovie();
}

void PixMovie::cancelProcessing() {
  // Cancelling the reader first makes the reading loop see a status other than Reading and exit.
  if (auto reader = assetReader()) reader->cancelReading();
  endProcessing();
}

void PixMovie::reportFailure(const plat::Error& error) {
  std::shared_ptr<PixMovieDelegate> delegate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first error after each start is kept, logged and passed to the delegate.
    if (error_) return;  // once per start
    error_ = error;
    delegate = delegate_.lock();
    delegate_.reset();
  }
  plat::logf("PixMovie: %@", error.localizedDescription());
  if (delegate) delegate->didFailToPlayMovie(error);
}

}  // namespace pix

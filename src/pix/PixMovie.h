#pragma once
// A source that feeds the frames of a movie file into the pipeline, with
// their own time stamps, and its sound to an audio encoding target. Frames
// are decoded to BGRA by the platform's asset reader and uploaded into the
// output texture; each is rendered synchronously on the context queue, so
// reading never runs ahead of rendering by more than one frame.
//
// A movie made from an asset reads on the thread that starts it. A movie
// made from a file path loads and reads on a global queue, never on the
// context queue, which stays free for other work between frames. With a
// synchronized movie writer, the writer's reading queues pull the frames
// as fast as it encodes them. A repeating movie from a file starts each
// new round from its loop (the main loop unless one is given).
//
// A reader that cannot start, a file that is not a movie and a reader that
// fails part-way are reported to the delegate (`didFailToPlayMovie`) and
// kept as `error()`.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "pix/PixOutput.h"
#include "platform/core/Error.h"
#include "platform/media/SampleBuffer.h"

namespace plat {
class RunLoop;
class Asset;
class AssetReader;
class AssetReaderTrackOutput;
}  // namespace plat

namespace pix {

class PixMovieWriter;

class PixMovieDelegate {
 public:
  virtual ~PixMovieDelegate() = default;
  // After the last frame; told once.
  virtual void didCompletePlayingMovie() {}
  // The movie cannot be read; told once, instead of the completion.
  virtual void didFailToPlayMovie(const plat::Error&) {}
};

class PixMovie : public PixOutput, public std::enable_shared_from_this<PixMovie> {
 public:
  static std::shared_ptr<PixMovie> createWithURL(const std::string& url, plat::RunLoop* loop = nullptr);
  static std::shared_ptr<PixMovie> createWithAsset(std::shared_ptr<plat::Asset> asset, plat::RunLoop* loop = nullptr);
  ~PixMovie() override;

  // The zero-copy texture path needs a texture cache; there is none here.
  void textureCacheSetup();
  void enableSynchronizedEncodingUsingMovieWriter(std::shared_ptr<PixMovieWriter> writer);
  void startProcessing();
  std::shared_ptr<plat::AssetReader> createAssetReader();
  void processAsset();
  bool readNextVideoFrameFromOutput(const std::shared_ptr<plat::AssetReaderTrackOutput>& output);
  bool readNextAudioSampleFromOutput(const std::shared_ptr<plat::AssetReaderTrackOutput>& output);
  // Sends one frame to every target. Runs on the context queue.
  void processMovieFrame(const plat::SampleBuffer& sampleBuffer);
  void processMovieFrame(const plat::PixelBuffer& pixelBuffer, const plat::MediaTime& time);
  void endProcessing();
  void cancelProcessing();

  const std::string& url() const { return url_; }
  std::shared_ptr<plat::Asset> asset() const;
  std::shared_ptr<plat::AssetReader> assetReader() const;
  bool runBenchmark() const { return runBenchmark_.load(); }
  void setRunBenchmark(bool value) { runBenchmark_.store(value); }
  bool playAtActualSpeed() const { return playAtActualSpeed_.load(); }
  void setPlayAtActualSpeed(bool value) { playAtActualSpeed_.store(value); }
  bool shouldRepeat() const { return shouldRepeat_.load(); }
  void setShouldRepeat(bool value) { shouldRepeat_.store(value); }
  bool audioEncodingIsFinished() const { return audioEncodingIsFinished_.load(); }
  bool videoEncodingIsFinished() const { return videoEncodingIsFinished_.load(); }
  void setDelegate(std::weak_ptr<PixMovieDelegate> delegate);
  // Why the last start failed, if it did.
  std::optional<plat::Error> error() const;

 private:
  explicit PixMovie(plat::RunLoop& loop) : loop_(loop) {}
  void reportFailure(const plat::Error& error);
  void paceFrame(const plat::MediaTime& time);

  plat::RunLoop& loop_;
  std::string url_;
  mutable std::mutex mutex_;  // guards the asset, the reader, the delegate and the error
  std::shared_ptr<plat::Asset> asset_;
  std::shared_ptr<plat::AssetReader> reader_;
  std::weak_ptr<PixMovieDelegate> delegate_;
  std::optional<plat::Error> error_;
  std::shared_ptr<PixMovieWriter> synchronizedMovieWriter_;
  std::atomic<bool> runBenchmark_{false};
  std::atomic<bool> playAtActualSpeed_{false};
  std::atomic<bool> shouldRepeat_{false};
  std::atomic<bool> keepLooping_{false};
  std::atomic<bool> audioEncodingIsFinished_{false};
  std::atomic<bool> videoEncodingIsFinished_{false};
  plat::MediaTime previousFrameTime_ = plat::MediaTime::make(0, 1);
  double previousActualFrameTime_ = 0;
  GLuint uploadedTexture_ = 0;  // the output texture whose storage is made
  int uploadedWidth_ = 0, uploadedHeight_ = 0;
};

}  // namespace pix

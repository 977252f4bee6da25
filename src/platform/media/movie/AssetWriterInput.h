#pragma once
// One track of a movie being written, video or sound, with its settings.
// Appends go through the input to its writer and are encoded at once, so an
// input is ready for more data whenever its writer writes and it has not
// been marked finished. Thread-safe.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/SerialQueue.h"
#include "platform/gfx/Geometry.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/SampleBuffer.h"

namespace plat {

class AssetWriter;

inline constexpr const char* kVideoCodecH264 = "avc1";

struct VideoOutputSettings {
  std::string codec = kVideoCodecH264;
  int width = 0;
  int height = 0;
};

// AAC.
struct AudioOutputSettings {
  int sampleRate = 44100;
  int channels = 1;
  int bitRate = 64000;
};

class AssetWriterInput : public std::enable_shared_from_this<AssetWriterInput> {
 public:
  static std::shared_ptr<AssetWriterInput> videoInput(VideoOutputSettings settings);
  static std::shared_ptr<AssetWriterInput> audioInput(AudioOutputSettings settings);

  MediaType mediaType() const { return mediaType_; }
  const VideoOutputSettings& videoSettings() const { return videoSettings_; }
  const AudioOutputSettings& audioSettings() const { return audioSettings_; }
  bool expectsMediaDataInRealTime() const { return realTime_.load(); }
  void setExpectsMediaDataInRealTime(bool value) { realTime_.store(value); }
  // The track's display transform; set before writing starts.
  AffineTransform transform() const;
  void setTransform(const AffineTransform& transform);

  bool isReadyForMoreMediaData() const;
  // Appends a sound buffer at its presentation time. False when the writer
  // is not writing or has just failed (its error says why).
  bool appendSampleBuffer(const SampleBuffer& sampleBuffer);
  void markAsFinished() { finished_.store(true); }
  bool isFinished() const { return finished_.load(); }
  // Runs `block` on `queue` whenever the input is ready, again and again,
  // until the input is finished or its writer stops writing; the queue is
  // busy with the requests until then. `block` appends or marks the input
  // finished.
  void requestMediaDataWhenReadyOnQueue(SerialQueue* queue, std::function<void()> block);

 private:
  friend class AssetWriter;
  friend class AssetWriterInputPixelBufferAdaptor;
  AssetWriterInput(MediaType type, VideoOutputSettings video, AudioOutputSettings audio)
      : mediaType_(type), videoSettings_(std::move(video)), audioSettings_(audio) {}
  std::shared_ptr<AssetWriter> writer() const;

  MediaType mediaType_;
  VideoOutputSettings videoSettings_;
  AudioOutputSettings audioSettings_;
  std::atomic<bool> realTime_{false};
  std::atomic<bool> finished_{false};
  mutable std::mutex mutex_;
  AffineTransform transform_;
  std::weak_ptr<AssetWriter> writer_;  // set when added to a writer
};

}  // namespace plat

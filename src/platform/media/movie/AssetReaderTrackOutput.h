#pragma once
// Reads one track of an asset reader: video frames as BGRA pixel buffers,
// sound as interleaved float samples at the track's own rate and channels,
// each with its presentation time.
#include <memory>

#include "platform/media/SampleBuffer.h"
#include "platform/media/movie/Asset.h"

namespace plat {

class AssetReader;

class AssetReaderTrackOutput {
 public:
  AssetReaderTrackOutput(std::weak_ptr<AssetReader> reader, AssetTrack track)
      : reader_(std::move(reader)), track_(track) {}

  const AssetTrack& track() const { return track_; }
  MediaType mediaType() const { return track_.mediaType; }
  // The next buffer in presentation order; null when the track has run out,
  // the reader is not reading, or it failed (see the reader's status).
  std::shared_ptr<SampleBuffer> copyNextSampleBuffer();

 private:
  std::weak_ptr<AssetReader> reader_;
  AssetTrack track_;
};

}  // namespace plat

#pragma once
// Decodes the tracks of an asset: add an output per track wanted, start
// reading, then pull buffers from each output until it gives none. The
// reader is complete when every output has run out. One demuxer feeds all
// outputs; buffers of a track read ahead while another is pulled wait in
// memory. Thread-safe: outputs may be pulled from different threads.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/media/movie/AssetReaderTrackOutput.h"

namespace plat {

enum class AssetReaderStatus : int { Unknown = 0, Reading = 1, Completed = 2, Failed = 3, Cancelled = 4 };

class AssetReader : public std::enable_shared_from_this<AssetReader> {
 public:
  static std::shared_ptr<AssetReader> create(std::shared_ptr<Asset> asset);
  ~AssetReader();
  AssetReader(const AssetReader&) = delete;
  AssetReader& operator=(const AssetReader&) = delete;

  const std::shared_ptr<Asset>& asset() const { return asset_; }
  // An output for `track`; null once reading has started or when the track
  // already has one.
  std::shared_ptr<AssetReaderTrackOutput> addOutput(const AssetTrack& track);
  std::vector<std::shared_ptr<AssetReaderTrackOutput>> outputs() const;

  // Opens the file and its decoders. False, with `error()` set, when the file
  // cannot be opened or decoded any more (changed since the asset loaded).
  bool startReading();
  void cancelReading();
  AssetReaderStatus status() const;
  Error error() const;

 private:
  friend class AssetReaderTrackOutput;
  explicit AssetReader(std::shared_ptr<Asset> asset);
  std::shared_ptr<SampleBuffer> copyNextSampleBuffer(int trackID);

  struct State;
  std::shared_ptr<Asset> asset_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<AssetReaderTrackOutput>> outputs_;
  AssetReaderStatus status_ = AssetReaderStatus::Unknown;
  Error error_;
  std::unique_ptr<State> state_;
};

}  // namespace plat

#pragma once
// Writes a movie file: H.264 video and AAC sound in a QuickTime or MPEG-4
// container. Add inputs, start writing, start the session at the first
// sample's time, append through the inputs, then finish (the file is
// complete) or cancel (the file is removed). A failed append leaves the
// writer failed, with its error, and removes the partial file. An existing
// file is never overwritten. Thread-safe.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"
#include "platform/media/movie/AssetWriterInput.h"

namespace plat {

inline constexpr const char* kFileTypeQuickTimeMovie = "com.apple.quicktime-movie";
inline constexpr const char* kFileTypeMPEG4 = "public.mpeg-4";

enum class AssetWriterStatus : int { Unknown = 0, Writing = 1, Completed = 2, Failed = 3, Cancelled = 4 };

class AssetWriter : public std::enable_shared_from_this<AssetWriter> {
 public:
  // Fails when the file type is unknown, the folder does not exist or a
  // file is already there.
  static Result<std::shared_ptr<AssetWriter>> create(const std::string& path, const std::string& fileType);
  // A writer still writing is cancelled.
  ~AssetWriter();
  AssetWriter(const AssetWriter&) = delete;
  AssetWriter& operator=(const AssetWriter&) = delete;

  // The name of the video encoder this FFmpeg offers ("libx264", ...).
  static std::string videoEncoderName();

  const std::string& path() const { return path_; }
  const std::string& fileType() const { return fileType_; }
  // One input per media type, before writing starts.
  bool canAddInput(const std::shared_ptr<AssetWriterInput>& input) const;
  void addInput(const std::shared_ptr<AssetWriterInput>& input);
  std::vector<std::shared_ptr<AssetWriterInput>> inputs() const;
  // String values become the file's tags. Before writing starts.
  Dictionary metadata() const;
  void setMetadata(Dictionary metadata);
  MediaTime movieFragmentInterval() const;
  void setMovieFragmentInterval(const MediaTime& interval);

  // Opens the encoders and the file. False, with the error, on failure.
  bool startWriting();
  // Sample times count from `time`. Once, after startWriting.
  void startSessionAtSourceTime(const MediaTime& time);
  bool sessionStarted() const;
  // Flushes the encoders and completes the file; returns when it is written.
  void finishWriting();
  void cancelWriting();
  AssetWriterStatus status() const;
  Error error() const;

 private:
  friend class AssetWriterInput;
  friend class AssetWriterInputPixelBufferAdaptor;
  AssetWriter(std::string path, std::string fileType);
  bool appendVideo(const AssetWriterInput& input, const PixelBuffer& buffer, const MediaTime& time);
  bool appendAudio(const AssetWriterInput& input, const AudioBuffer& buffer, const MediaTime& time);
  // With the lock held: the writer fails with `error`, the file goes.
  void failLocked(const Error& error);
  void closeLocked(bool removeFile);

  struct State;
  std::string path_;
  std::string fileType_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<AssetWriterInput>> inputs_;
  Dictionary metadata_;
  MediaTime fragmentInterval_;
  AssetWriterStatus status_ = AssetWriterStatus::Unknown;
  Error error_;
  MediaTime sessionStart_;
  std::unique_ptr<State> state_;
};

}  // namespace plat

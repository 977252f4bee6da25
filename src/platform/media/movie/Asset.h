#pragma once
// A movie file and what it holds: its video and audio tracks, their sizes and
// the duration. Loading opens the file once to read its headers (any
// container and codec FFmpeg reads); readers open it again to decode.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/MediaTime.h"

namespace plat {

inline constexpr const char* kMovieErrorDomain = "VXMovieErrorDomain";

struct AssetTrack {
  int trackID = 0;  // the stream's index in the file
  MediaType mediaType = MediaType::Video;
  int width = 0, height = 0;        // video tracks
  int sampleRate = 0, channels = 0;  // audio tracks
};

class Asset {
 public:
  // The file's tracks, or why it cannot be read as a movie.
  static Result<std::shared_ptr<Asset>> load(const std::string& path);

  const std::string& path() const { return path_; }
  const std::vector<AssetTrack>& tracks() const { return tracks_; }
  std::vector<AssetTrack> tracksWithMediaType(MediaType type) const;
  MediaTime duration() const { return duration_; }

 private:
  std::string path_;
  std::vector<AssetTrack> tracks_;
  MediaTime duration_;
};

}  // namespace plat

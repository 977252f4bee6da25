/*
 * Opens a file with libavformat just long enough to read its stream headers. It keeps each video
 * stream that has a size and each audio stream that has a rate as an AssetTrack, plus the
 * container's duration. The context is closed before returning on the paths after a successful
 * open.
 */
#include "platform/media/movie/Asset.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/media/audio/FFmpegLog.h"
#include "platform/media/movie/detail/FFmpegError.h"

namespace plat {

Result<std::shared_ptr<Asset>> Asset::load(const std::string& path) {
  FFmpegLog::install();
  AVFormatContext* format = nullptr;
  int rc = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
  if (rc < 0) return movie_detail::movieError(1, "Asset: cannot open " + path, rc);
  rc = avformat_find_stream_info(format, nullptr);
  if (rc < 0) {
    avformat_close_input(&format);
    return movie_detail::movieError(2, "Asset: no stream information in " + path, rc);
  }
  auto asset = std::shared_ptr<Asset>(new Asset());
  asset->path_ = path;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* parameters = format->streams[i]->codecpar;
    AssetTrack track;
    track.trackID = static_cast<int>(i);
    // Attached pictures such as cover art are video streams but not tracks; skipped streams leave
    // gaps, since trackID stays the stream index that readers open again.
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && parameters->width > 0 && parameters->height > 0 &&
        !(format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      track.mediaType = MediaType::Video;
      track.width = parameters->width;
      track.height = parameters->height;
    } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && parameters->sample_rate > 0) {
      track.mediaType = MediaType::Audio;
      track.sampleRate = parameters->sample_rate;
      track.channels = parameters->ch_layout.nb_channels;
    } else {
      continue;
    }
    asset->tracks_.push_back(track);
  }
  // The container duration is in AV_TIME_BASE units; when it is unknown, duration_ keeps its
  // default.
  if (format->duration > 0) asset->duration_ = MediaTime::make(format->duration, AV_TIME_BASE);
  avformat_close_input(&format);
  // Checked after closing, so the context is released on this error too.
  if (asset->tracks_.empty()) return movie_detail::movieError(3, "Asset: no video or audio track in " + path);
  return asset;
}

std::vector<AssetTrack> Asset::tracksWithMediaType(MediaType type) const {
  std::vector<AssetTrack> found;
  for (const auto& track : tracks_)
    if (track.mediaType == type) found.push_back(track);
  return found;
}

}  // namespace plat

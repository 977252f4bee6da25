/*
 * Builds movie-domain errors. A negative FFmpeg code adds FFmpeg's text after a colon, as in
 * "AssetWriter: cannot write to the file: " followed by that text.
 */
#include "platform/media/movie/detail/FFmpegError.h"

extern "C" {
#include <libavutil/error.h>
}

#include "platform/media/movie/Asset.h"

namespace plat::movie_detail {

Error movieError(long code, const std::string& what, int averror) {
  std::string text = what;
  if (averror < 0) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  return Error::withDescription(kMovieErrorDomain, code, text);
}

}  // namespace plat::movie_detail

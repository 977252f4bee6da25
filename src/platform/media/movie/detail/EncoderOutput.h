#pragma once
// The step every encoder of the movie writer shares: send a frame (null to
// flush) and write every packet that comes out into the file.
#include "platform/core/Result.h"

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
}

namespace plat::movie_detail {

Result<void> encodeAndWrite(AVCodecContext* encoder, AVStream* stream, AVFormatContext* format, const AVFrame* frame);

}  // namespace plat::movie_detail

/*
 * Sends one frame, or null to drain, through an encoder. Each packet that comes out is rescaled to
 * the stream's time base and written into the file.
 */
#include "platform/media/movie/detail/EncoderOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/media/movie/detail/FFmpegError.h"

namespace plat::movie_detail {

Result<void> encodeAndWrite(AVCodecContext* encoder, AVStream* stream, AVFormatContext* format, const AVFrame* frame) {
  int rc = avcodec_send_frame(encoder, frame);
  // End of file on a null frame means the encoder is already drained, so a second flush is not an
  // error.
  if (rc < 0 && !(rc == AVERROR_EOF && !frame)) return movieError(20, "AssetWriter: the encoder refused a frame", rc);
  AVPacket* packet = av_packet_alloc();
  Result<void> result;
  while ((rc = avcodec_receive_packet(encoder, packet)) == 0) {
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    rc = av_interleaved_write_frame(format, packet);
    if (rc < 0) {
      result = movieError(21, "AssetWriter: cannot write to the file", rc);
      break;
    }
  }
  // EAGAIN (the encoder wants more input) and EOF (it is fully drained) end the loop normally. A
  // write error already stored is kept.
  if (result && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && rc < 0)
    result = movieError(22, "AssetWriter: the encoder failed", rc);
  av_packet_free(&packet);
  return result;
}

}  // namespace plat::movie_detail

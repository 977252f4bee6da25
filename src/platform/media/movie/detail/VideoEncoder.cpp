/*
 * Encodes BGRA pixel buffers into a video track. open picks the encoder, configures it and its
 * stream in the given format context, and allocates one reusable YUV 4:2:0 frame. encode converts
 * each buffer into that frame and writes whatever the encoder returns. flush drains the encoder at
 * the end. Times are in units of 1/kTimescale and must rise strictly from one frame to the next.
 */
#include "platform/media/movie/detail/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>

#include "platform/core/Format.h"
#include "platform/media/movie/detail/EncoderOutput.h"
#include "platform/media/movie/detail/FFmpegError.h"

namespace plat::movie_detail {

namespace {

const AVCodec* bestEncoder() {
  // The order of preference is the libx264 encoder, then any H.264 encoder, then MPEG-4 Part 2.
  if (const AVCodec* codec = avcodec_find_encoder_by_name("libx264")) return codec;
  if (const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264)) return codec;
  return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

// The track's display matrix: a, b, c, d and the translation in 16.16, the
// last column in 2.30, as movie headers store it.
void addDisplayMatrix(AVStream* stream, const AffineTransform& t) {
  // The identity transform is the default, so no matrix is stored for it.
  if (t.isIdentity()) return;
  auto* matrix = reinterpret_cast<int32_t*>(
      av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9));
  if (!matrix) return;
  // For example, 1.0 becomes 65536 in 16.16, and 1 << 30 is 1.0 in 2.30.
  auto fixed = [](double v, int bits) { return static_cast<int32_t>(std::lround(v * double(1 << bits))); };
  const int32_t values[9] = {fixed(t.a, 16), fixed(t.b, 16), 0, fixed(t.c, 16), fixed(t.d, 16), 0,
                             fixed(t.tx, 16), fixed(t.ty, 16), 1 << 30};
  for (int i = 0; i < 9; ++i) matrix[i] = values[i];
}

}  // namespace

VideoEncoder::~VideoEncoder() {
  sws_freeContext(scaler_);
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
}

std::string VideoEncoder::encoderName() {
  const AVCodec* codec = bestEncoder();
  // Empty when no suitable encoder exists.
  return codec ? codec->name : "";
}

Result<void> VideoEncoder::open(AVFormatContext* format, int width, int height, const AffineTransform& transform) {
  // 4:2:0 chroma halves both dimensions, so odd sizes are refused: 1280x720 passes and 1279x720
  // fails.
  if (width <= 0 || height <= 0 || width % 2 || height % 2)
    return movieError(30, plat::format("AssetWriter: a video size of %dx%d cannot be encoded (even sizes only)", width,
                                  height));
  const AVCodec* codec = bestEncoder();
  if (!codec) return movieError(31, "AssetWriter: this FFmpeg has no H.264 or MPEG-4 encoder");
  stream_ = avformat_new_stream(format, nullptr);
  encoder_ = avcodec_alloc_context3(codec);
  if (!stream_ || !encoder_) return movieError(32, "AssetWriter: out of memory");
  encoder_->width = width;
  encoder_->height = height;
  encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder_->time_base = AVRational{1, kTimescale};
  encoder_->framerate = AVRational{30, 1};
  // At most 30 frames between keyframes.
  encoder_->gop_size = 30;
  encoder_->thread_count = 2;
  encoder_->color_range = AVCOL_RANGE_MPEG;
  encoder_->colorspace = AVCOL_SPC_BT709;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // libx264 is tuned by quality, using CRF 18 at the veryfast preset. Other encoders get 8 bits
  // per pixel per second, so 1280x720 gives 7,372,800 bit/s.
  if (std::string(codec->name) == "libx264") {
    av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
    av_opt_set(encoder_->priv_data, "crf", "18", 0);
  } else {
    encoder_->bit_rate = static_cast<int64_t>(width) * height * 8;
  }
  int rc = avcodec_open2(encoder_, codec, nullptr);
  if (rc < 0) return movieError(33, std::string("AssetWriter: cannot open the encoder ") + codec->name, rc);
  rc = avcodec_parameters_from_context(stream_->codecpar, encoder_);
  if (rc < 0) return movieError(33, "AssetWriter: cannot describe the video track", rc);
  // The muxer may still change the stream's time base when it writes the header, which is why
  // packets are rescaled on output.
  stream_->time_base = encoder_->time_base;
  addDisplayMatrix(stream_, transform);
  frame_ = av_frame_alloc();
  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = width;
  frame_->height = height;
  rc = av_frame_get_buffer(frame_, 0);
  if (rc < 0) return movieError(32, "AssetWriter: out of memory", rc);
  return {};
}

Result<void> VideoEncoder::encode(AVFormatContext* format, const PixelBuffer& buffer, int64_t pts) {
  // Equal or earlier times are refused, for example 3000 after 3000. lastPts_ moves only after a
  // successful encode, so a refused or failed frame does not advance it.
  if (pts <= lastPts_)
    return movieError(34, plat::format("AssetWriter: a frame at %lld is not later than the one before it",
                                  static_cast<long long>(pts)));
  if (buffer.pixelFormat() != kPixelFormat32BGRA || buffer.width() <= 0 || buffer.height() <= 0)
    return movieError(35, "AssetWriter: the pixel buffer is not a BGRA buffer");
  // The converter is reused while the source size stays the same. A buffer of any other size is
  // scaled to the encoder's size.
  scaler_ = sws_getCachedContext(scaler_, buffer.width(), buffer.height(), AV_PIX_FMT_BGRA, encoder_->width,
                                 encoder_->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return movieError(36, "AssetWriter: cannot convert the frame");
  // The encoder may still reference the frame's data, so that data is copied away if shared before
  // it is overwritten.
  int rc = av_frame_make_writable(frame_);
  if (rc < 0) return movieError(32, "AssetWriter: out of memory", rc);
  const uint8_t* source[1] = {buffer.baseAddress()};
  const int strides[1] = {static_cast<int>(buffer.bytesPerRow())};
  sws_scale(scaler_, source, strides, 0, buffer.height(), frame_->data, frame_->linesize);
  frame_->pts = pts;
  VX_TRY(encodeAndWrite(encoder_, stream_, format, frame_));
  lastPts_ = pts;
  return {};
}

// A null frame makes the encoder emit the frames it has been holding back.
Result<void> VideoEncoder::flush(AVFormatContext* format) { return encodeAndWrite(encoder_, stream_, format, nullptr); }

}  // namespace plat::movie_detail

/*
 * Encodes interleaved float sound into an AAC track. open sets up the encoder and its stream in
 * the given format context. encode converts each buffer to the encoder's planar format, rate and
 * channels and gathers the result in a sample queue, writing whole encoder frames as they fill.
 * flush encodes the remainder as one shorter frame and drains the encoder, so it comes last. Times
 * count output samples from the first buffer's start.
 */
#include "platform/media/movie/detail/AudioEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

#include "platform/media/movie/detail/EncoderOutput.h"
#include "platform/media/movie/detail/FFmpegError.h"

namespace plat::movie_detail {

AudioEncoder::~AudioEncoder() {
  // The stream is not freed here, because it belongs to the format context.
  if (fifo_) av_audio_fifo_free(fifo_);
  swr_free(&resampler_);
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
}

int AudioEncoder::sampleRate() const { return encoder_ ? encoder_->sample_rate : 0; }

Result<void> AudioEncoder::open(AVFormatContext* format, int sampleRate, int channels, int bitRate) {
  // Checked before anything is allocated, so these failures add no stream to the file.
  if (sampleRate <= 0 || channels <= 0 || channels > 8)
    return movieError(40, "AssetWriter: the audio settings are out of range");
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return movieError(41, "AssetWriter: this FFmpeg has no AAC encoder");
  stream_ = avformat_new_stream(format, nullptr);
  encoder_ = avcodec_alloc_context3(codec);
  if (!stream_ || !encoder_) return movieError(32, "AssetWriter: out of memory");
  encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  encoder_->sample_rate = sampleRate;
  av_channel_layout_default(&encoder_->ch_layout, channels);
  encoder_->bit_rate = bitRate;
  encoder_->time_base = AVRational{1, sampleRate};
  // MP4 and QuickTime keep the codec setup in the track header, so the encoder must put it in
  // extradata.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(encoder_, codec, nullptr);
  if (rc < 0) return movieError(42, "AssetWriter: cannot open the AAC encoder", rc);
  // Copied after opening, so the parameters include the extradata that opening produced.
  rc = avcodec_parameters_from_context(stream_->codecpar, encoder_);
  if (rc < 0) return movieError(42, "AssetWriter: cannot describe the sound track", rc);
  stream_->time_base = encoder_->time_base;
  // The queue starts with room for one frame, or 1024 samples when the encoder reports no frame
  // size. Writing more samples enlarges it.
  fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, encoder_->frame_size > 0 ? encoder_->frame_size : 1024);
  frame_ = av_frame_alloc();
  if (!fifo_ || !frame_) return movieError(32, "AssetWriter: out of memory");
  return {};
}

Result<void> AudioEncoder::encode(AVFormatContext* format, const AudioBuffer& buffer, double startSeconds) {
  if (buffer.sampleRate <= 0 || buffer.channels <= 0 || buffer.channels > 8)
    return movieError(43, "AssetWriter: the sound buffer has no valid rate or channel count");
  // The converter is rebuilt only when the incoming rate or channel count changes, for example
  // from 48000 Hz stereo to 44100 Hz mono. Its input is interleaved float and its output is the
  // encoder's planar float.
  if (buffer.sampleRate != inputRate_ || buffer.channels != inputChannels_) {
    AVChannelLayout in{};
    av_channel_layout_default(&in, buffer.channels);
    swr_free(&resampler_);
    int rc = swr_alloc_set_opts2(&resampler_, &encoder_->ch_layout, AV_SAMPLE_FMT_FLTP, encoder_->sample_rate, &in,
                                 AV_SAMPLE_FMT_FLT, buffer.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (rc < 0 || swr_init(resampler_) < 0) return movieError(44, "AssetWriter: cannot convert the sound", rc);
    inputRate_ = buffer.sampleRate;
    inputChannels_ = buffer.channels;
  }
  // Only the first buffer sets the start. 0.5 s at 44100 Hz gives 22050, and a negative start
  // gives 0. Later buffers follow on from the samples already queued.
  if (nextPts_ < 0) nextPts_ = std::max<int64_t>(0, std::llround(startSeconds * encoder_->sample_rate));
  const int inFrames = static_cast<int>(buffer.frameCount());
  // An upper bound on the output samples, which includes samples the converter still holds.
  const int outMax = swr_get_out_samples(resampler_, inFrames);
  if (outMax > 0) {
    uint8_t** planes = nullptr;
    int rc = av_samples_alloc_array_and_samples(&planes, nullptr, encoder_->ch_layout.nb_channels, outMax,
                                                AV_SAMPLE_FMT_FLTP, 0);
    if (rc < 0) return movieError(32, "AssetWriter: out of memory", rc);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(buffer.samples.data());
    const int got = swr_convert(resampler_, planes, outMax, &in, inFrames);
    if (got > 0) av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), got);
    av_freep(&planes[0]);
    av_freep(&planes);
  }
  return encodeFrames(format, false);
}

// Encodes whole encoder frames from the gathered samples; with `all`, the
// rest too (a shorter last frame).
Result<void> AudioEncoder::encodeFrames(AVFormatContext* format, bool all) {
  // With 2500 samples queued and a frame size of 1024, two frames go out and 452 samples wait for
  // the next buffer or for flush.
  const int frameSize = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
  while (av_audio_fifo_size(fifo_) >= frameSize || (all && av_audio_fifo_size(fifo_) > 0)) {
    const int count = std::min(frameSize, av_audio_fifo_size(fifo_));
    // The frame is released and given fresh data on each turn, because the encoder may still hold
    // the previous data.
    av_frame_unref(frame_);
    frame_->nb_samples = count;
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = encoder_->sample_rate;
    av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout);
    int rc = av_frame_get_buffer(frame_, 0);
    if (rc < 0) return movieError(32, "AssetWriter: out of memory", rc);
    av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), count);
    // Times are in samples because the encoder's time base is one over the sample rate.
    frame_->pts = nextPts_;
    nextPts_ += count;
    VX_TRY(encodeAndWrite(encoder_, stream_, format, frame_));
  }
  return {};
}

Result<void> AudioEncoder::flush(AVFormatContext* format) {
  VX_TRY(encodeFrames(format, true));
  // A null frame makes the encoder drain the frames it still holds.
  return encodeAndWrite(encoder_, stream_, format, nullptr);
}

}  // namespace plat::movie_detail

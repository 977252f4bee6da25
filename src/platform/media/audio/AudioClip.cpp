/*
 * Decodes a whole sound file with FFmpeg into one clip of interleaved stereo float samples at
 * kSampleRate. It opens the container, picks the best audio stream, opens its decoder and sets up
 * a resampler from the decoder's layout, sample format and rate. Packets pass through decoder and
 * resampler in a loop, the samples are appended to the clip, and both are then flushed. A local
 * Cleanup frees the FFmpeg objects on every return.
 */
#include "platform/media/audio/AudioClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/media/audio/FFmpegLog.h"

namespace plat {

namespace {

Error audioError(long code, const std::string& what) {
  return Error(kAudioErrorDomain, code, {{kLocalizedDescriptionKey, what}});
}

// Caps a decode at 20 minutes of sound, far above any bundled file.
constexpr size_t kMaxFrames = size_t(AudioClip::kSampleRate) * 60 * 20;

}  // namespace

std::shared_ptr<AudioClip> AudioClip::silence(double seconds) {
  auto c = std::make_shared<AudioClip>();
  // A negative duration gives an empty clip; 1.5 seconds gives 66150 frames, 132300 zero samples.
  c->samples_.assign(size_t(std::max(0.0, seconds) * kSampleRate) * kChannels, 0.0f);
  return c;
}

Result<std::shared_ptr<AudioClip>> AudioClip::load(const std::string& path) {
  FFmpegLog::install();
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) != 0) return audioError(1, "cannot open " + path);
  struct Cleanup {
    AVFormatContext** fmt;
    AVCodecContext* dec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    // Runs on every return below, the error returns included, freeing in reverse order of
    // creation.
    ~Cleanup() {
      av_frame_free(&frame);
      av_packet_free(&pkt);
      swr_free(&swr);
      avcodec_free_context(&dec);
      avformat_close_input(fmt);
    }
  } c{&fmt};
  if (avformat_find_stream_info(fmt, nullptr) < 0) return audioError(2, "no stream information in " + path);
  const AVCodec* codec = nullptr;
  int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return audioError(3, "no audio stream in " + path);
  c.dec = avcodec_alloc_context3(codec);
  if (!c.dec || avcodec_parameters_to_context(c.dec, fmt->streams[stream]->codecpar) < 0 ||
      avcodec_open2(c.dec, codec, nullptr) < 0)
    return audioError(4, "cannot decode " + path);
  AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout inLayout{};  // zeroed: the copy below first releases what dst holds
  // A decoder that reports no channel count is treated as mono.
  if (c.dec->ch_layout.nb_channels > 0) av_channel_layout_copy(&inLayout, &c.dec->ch_layout);
  else av_channel_layout_default(&inLayout, 1);
  int rc = swr_alloc_set_opts2(&c.swr, &outLayout, AV_SAMPLE_FMT_FLT, kSampleRate, &inLayout, c.dec->sample_fmt,
                               c.dec->sample_rate, 0, nullptr);
  // The input layout is needed only while the options are set, and is released right after.
  av_channel_layout_uninit(&inLayout);
  if (rc < 0 || swr_init(c.swr) < 0) return audioError(5, "cannot convert the sound of " + path);
  c.pkt = av_packet_alloc();
  c.frame = av_frame_alloc();
  auto clip = std::make_shared<AudioClip>();
  auto drain = [&](AVFrame* f) -> bool {
    // An upper bound on output frames for this input plus what the resampler still holds; a null
    // frame asks only for the held samples.
    int outMax = swr_get_out_samples(c.swr, f ? f->nb_samples : 0);
    if (outMax <= 0) return true;
    size_t at = clip->samples_.size();
    clip->samples_.resize(at + size_t(outMax) * kChannels);
    uint8_t* out = reinterpret_cast<uint8_t*>(clip->samples_.data() + at);
    int got = swr_convert(c.swr, &out, outMax, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                          f ? f->nb_samples : 0);
    // The samples were grown to the bound and are shrunk to the frames actually converted; a
    // negative result counts as none.
    clip->samples_.resize(at + size_t(std::max(0, got)) * kChannels);
    // With kMaxFrames = 44100 * 60 * 20 = 52920000 frames, a decode that grows past it stops the
    // loop below with error 6.
    return clip->frameCount() <= kMaxFrames;
  };
  auto receive = [&]() -> bool {
    // Takes every frame the decoder has ready after one packet, unreferencing each so the same
    // AVFrame is reused.
    while (avcodec_receive_frame(c.dec, c.frame) == 0) {
      if (!drain(c.frame)) return false;
      av_frame_unref(c.frame);
    }
    return true;
  };
  while (av_read_frame(fmt, c.pkt) >= 0) {
    // Packets from other streams, and ones the decoder refuses, are skipped without error.
    if (c.pkt->stream_index == stream && avcodec_send_packet(c.dec, c.pkt) == 0 && !receive()) {
      av_packet_unref(c.pkt);
      return audioError(6, "sound too long: " + path);
    }
    av_packet_unref(c.pkt);
  }
  // A null packet puts the decoder into draining, the last receive collects its remaining frames,
  // and drain(nullptr) flushes the resampler's tail; the length cap is not checked here.
  avcodec_send_packet(c.dec, nullptr);
  receive();
  drain(nullptr);
  // A file that decodes to no samples is an error rather than an empty clip.
  if (clip->frameCount() == 0) return audioError(7, "no sound in " + path);
  return clip;
}

}  // namespace plat

/*
 * Decodes the chosen streams of an asset with one shared demuxer. State owns the format context,
 * one opened decoder per requested stream, a reused packet and frame, and the conversion contexts.
 * Each pull reads packets until the asked track has a converted buffer queued, so buffers of other
 * tracks decoded meanwhile wait in their own queues. Outputs must be added before startReading
 * opens State; status then moves from Reading to Completed, Failed or Cancelled, and each step
 * runs under the reader's mutex.
 */
#include "platform/media/movie/AssetReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <deque>
#include <map>

#include "platform/media/audio/FFmpegLog.h"
#include "platform/media/movie/detail/FFmpegError.h"

namespace plat {

namespace {

// A stream time as a media time: exact when the time base is 1/n.
MediaTime mediaTimeOf(int64_t value, AVRational base) {
  // A 1/n time base is kept exactly; any other base is rescaled to 90000 ticks, e.g. 3 at
  // 1001/30000 becomes 9009/90000.
  if (base.num == 1 && base.den > 0) return MediaTime::make(value, base.den);
  return MediaTime::make(av_rescale_q(value, base, AVRational{1, 90000}), 90000);
}

}  // namespace

struct AssetReader::State {
  struct Track {
    AVCodecContext* decoder = nullptr;
    AVRational timeBase{1, 1};
    std::deque<std::shared_ptr<SampleBuffer>> ready;
    // Set once a pull finds this track's queue empty after the end of the file.
    bool done = false;
  };
  AVFormatContext* format = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  std::map<int, Track> tracks;
  bool endOfFile = false;

  // Also runs when open failed part way, freeing whatever it had made.
  ~State() {
    for (auto& [id, track] : tracks) avcodec_free_context(&track.decoder);
    swr_free(&resampler);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
  }

  Result<void> open(const std::string& path, const std::vector<int>& trackIDs) {
    int rc = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (rc < 0) return movie_detail::movieError(10, "AssetReader: cannot open " + path, rc);
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) return movie_detail::movieError(11, "AssetReader: no stream information in " + path, rc);
    for (int id : trackIDs) {
      if (id < 0 || static_cast<unsigned>(id) >= format->nb_streams)
        return movie_detail::movieError(12, "AssetReader: the file no longer has its tracks: " + path);
      AVStream* stream = format->streams[id];
      const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
      // The track is entered before its decoder is checked, so a failed open still frees a decoder
      // that was already allocated.
      Track& track = tracks[id];
      track.timeBase = stream->time_base;
      track.decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
      if (!track.decoder || avcodec_parameters_to_context(track.decoder, stream->codecpar) < 0)
        return movie_detail::movieError(13, "AssetReader: no decoder for a track of " + path);
      track.decoder->thread_count = 2;
      rc = avcodec_open2(track.decoder, codec, nullptr);
      if (rc < 0) return movie_detail::movieError(13, "AssetReader: cannot decode a track of " + path, rc);
    }
    // Streams without an output are discarded by the demuxer; packets that still arrive for them
    // are dropped in readPacket.
    for (unsigned i = 0; i < format->nb_streams; ++i)
      if (!tracks.count(static_cast<int>(i))) format->streams[i]->discard = AVDISCARD_ALL;
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return {};
  }

  std::shared_ptr<SampleBuffer> convertVideo(const Track& track) {
    const int width = frame->width, height = frame->height;
    // Reused while the frame's size and pixel format stay the same; only the pixel format changes,
    // to BGRA at the same size.
    scaler = sws_getCachedContext(scaler, width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                                  AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return nullptr;
    auto buffer = PixelBuffer::createBGRA(width, height);
    uint8_t* planes[1] = {buffer->baseAddress()};
    int strides[1] = {static_cast<int>(buffer->bytesPerRow())};
    sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
    auto sample = std::make_shared<SampleBuffer>();
    sample->imageBuffer = std::move(buffer);
    sample->presentationTime = mediaTimeOf(frame->best_effort_timestamp, track.timeBase);
    // Left at its default when the packet gave no duration.
    if (frame->pkt_duration > 0) sample->duration = mediaTimeOf(frame->pkt_duration, track.timeBase);
    return sample;
  }

  std::shared_ptr<SampleBuffer> convertAudio(const Track& track) {
    const int channels = frame->ch_layout.nb_channels, rate = frame->sample_rate;
    if (channels <= 0 || rate <= 0) return nullptr;
    // Rebuilt for every frame with the frame's own layout and rate, converting only the sample
    // format to interleaved float.
    swr_free(&resampler);
    if (swr_alloc_set_opts2(&resampler, &frame->ch_layout, AV_SAMPLE_FMT_FLT, rate, &frame->ch_layout,
                            static_cast<AVSampleFormat>(frame->format), rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0)
      return nullptr;
    auto audio = std::make_shared<AudioBuffer>();
    audio->sampleRate = rate;
    audio->channels = channels;
    // Room for all input samples, then cut to what swr_convert wrote: 1024 stereo frames take 2048
    // floats and last 1024/rate.
    audio->samples.resize(static_cast<size_t>(frame->nb_samples) * static_cast<size_t>(channels));
    uint8_t* out = reinterpret_cast<uint8_t*>(audio->samples.data());
    int got = swr_convert(resampler, &out, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                          frame->nb_samples);
    audio->samples.resize(static_cast<size_t>(std::max(0, got)) * static_cast<size_t>(channels));
    auto sample = std::make_shared<SampleBuffer>();
    sample->audioBuffer = std::move(audio);
    sample->presentationTime = mediaTimeOf(frame->best_effort_timestamp, track.timeBase);
    sample->duration = MediaTime::make(got, rate);
    return sample;
  }

  // Takes every frame the decoder has ready into the track's queue.
  void drain(Track& track) {
    while (avcodec_receive_frame(track.decoder, frame) == 0) {
      auto sample = track.decoder->codec_type == AVMEDIA_TYPE_VIDEO ? convertVideo(track) : convertAudio(track);
      // Unreferenced before the next receive so the one frame can be reused; a buffer that failed
      // to convert is dropped.
      av_frame_unref(frame);
      if (sample) track.ready.push_back(std::move(sample));
    }
  }

  // Reads one packet and decodes it; at the end of the file, flushes every
  // decoder. An error of the file is returned.
  Result<void> readPacket() {
    int rc = av_read_frame(format, packet);
    // At the end, a null packet puts each decoder into draining mode so its held-back frames reach
    // the queues.
    if (rc == AVERROR_EOF) {
      endOfFile = true;
      for (auto& [id, track] : tracks) {
        avcodec_send_packet(track.decoder, nullptr);
        drain(track);
      }
      return {};
    }
    if (rc < 0) return movie_detail::movieError(14, "AssetReader: cannot read the file", rc);
    auto it = tracks.find(packet->stream_index);
    if (it != tracks.end()) {
      // A damaged packet is skipped, as players do; the stream goes on.
      if (avcodec_send_packet(it->second.decoder, packet) == 0) drain(it->second);
    }
    // Each packet read, wanted or not, is released before the next av_read_frame.
    av_packet_unref(packet);
    return {};
  }
};

AssetReader::AssetReader(std::shared_ptr<Asset> asset) : asset_(std::move(asset)) {}

AssetReader::~AssetReader() = default;

std::shared_ptr<AssetReader> AssetReader::create(std::shared_ptr<Asset> asset) {
  return std::shared_ptr<AssetReader>(new AssetReader(std::move(asset)));
}

std::shared_ptr<AssetReaderTrackOutput> AssetReader::addOutput(const AssetTrack& track) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Outputs are fixed once reading starts, and a track gets only one output; the output holds the
  // reader weakly, so no ownership cycle forms.
  if (status_ != AssetReaderStatus::Unknown) return nullptr;
  for (auto& output : outputs_)
    if (output->track().trackID == track.trackID) return nullptr;
  outputs_.push_back(std::make_shared<AssetReaderTrackOutput>(weak_from_this(), track));
  return outputs_.back();
}

std::vector<std::shared_ptr<AssetReaderTrackOutput>> AssetReader::outputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outputs_;
}

bool AssetReader::startReading() {
  FFmpegLog::install();
  std::lock_guard<std::mutex> lock(mutex_);
  if (status_ != AssetReaderStatus::Unknown) return false;
  std::vector<int> ids;
  for (auto& output : outputs_) ids.push_back(output->track().trackID);
  auto state = std::make_unique<State>();
  // On failure the local State is destroyed, releasing anything open had opened.
  auto opened = state->open(asset_->path(), ids);
  if (!opened) {
    error_ = opened.error();
    status_ = AssetReaderStatus::Failed;
    return false;
  }
  state_ = std::move(state);
  status_ = AssetReaderStatus::Reading;
  return true;
}

void AssetReader::cancelReading() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only an unfinished reader cancels; dropping State frees the decoders and any queued buffers,
  // and later pulls return null.
  if (status_ != AssetReaderStatus::Reading && status_ != AssetReaderStatus::Unknown) return;
  status_ = AssetReaderStatus::Cancelled;
  state_.reset();
}

AssetReaderStatus AssetReader::status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

Error AssetReader::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

std::shared_ptr<SampleBuffer> AssetReader::copyNextSampleBuffer(int trackID) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (status_ != AssetReaderStatus::Reading) return nullptr;
  auto it = state_->tracks.find(trackID);
  if (it == state_->tracks.end()) return nullptr;
  State::Track& track = it->second;
  // Reads on until this track has a buffer or the file ends; packets of other tracks fill their
  // own queues meanwhile.
  while (track.ready.empty() && !state_->endOfFile) {
    auto read = state_->readPacket();
    if (!read) {
      error_ = read.error();
      status_ = AssetReaderStatus::Failed;
      // A file error fails the whole reader and frees its State.
      state_.reset();
      return nullptr;
    }
  }
  if (track.ready.empty()) {
    track.done = true;
    // Completed only when every output's track has run out; a video track ending first leaves the
    // reader Reading until the audio one also returns null.
    if (std::all_of(state_->tracks.begin(), state_->tracks.end(), [](const auto& t) { return t.second.done; }))
      status_ = AssetReaderStatus::Completed;
    return nullptr;
  }
  auto sample = std::move(track.ready.front());
  track.ready.pop_front();
  return sample;
}

}  // namespace plat

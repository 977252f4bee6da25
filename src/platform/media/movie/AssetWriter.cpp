/*
 * Writes a movie with libavformat. create checks the file type and that the path is free, and
 * inputs, at most one per media type, are added next. startWriting then builds the output context,
 * one encoder per input, the metadata and the header. Appended buffers are encoded with times
 * measured from the session start, and finishWriting flushes the encoders and writes the trailer.
 * State sits under one mutex, and a failure or cancel while the output is open deletes the partial
 * file.
 */
#include "platform/media/movie/AssetWriter.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <filesystem>

#include "platform/core/Format.h"
#include "platform/media/audio/FFmpegLog.h"
#include "platform/media/movie/detail/AudioEncoder.h"
#include "platform/media/movie/detail/FFmpegError.h"
#include "platform/media/movie/detail/VideoEncoder.h"

namespace plat {

namespace {

// Null for any other file type, which create rejects.
const char* muxerFor(const std::string& fileType) {
  if (fileType == kFileTypeQuickTimeMovie) return "mov";
  if (fileType == kFileTypeMPEG4) return "mp4";
  return nullptr;
}

// `time` - `start` in units of 1/`timescale`.
int64_t ticksSince(const MediaTime& time, const MediaTime& start, int64_t timescale) {
  // Each time is rescaled to 1/timescale on its own before subtracting; e.g. time 90/30 and start
  // 1/1 at timescale 600 give 1800 - 600 = 1200.
  const AVRational a{1, time.timescale}, b{1, start.timescale}, out{1, static_cast<int>(timescale)};
  return av_rescale_q(time.value, a, out) - av_rescale_q(start.value, b, out);
}

}  // namespace

struct AssetWriter::State {
  AVFormatContext* format = nullptr;
  std::unique_ptr<movie_detail::VideoEncoder> video;
  std::unique_ptr<movie_detail::AudioEncoder> audio;

  // Encoders are released before the format context they were opened on; the output is closed
  // before the context is freed.
  ~State() {
    video.reset();
    audio.reset();
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

AssetWriter::AssetWriter(std::string path, std::string fileType)
    : path_(std::move(path)), fileType_(std::move(fileType)) {}

// A writer dropped while writing is cancelled, which removes its unfinished file.
AssetWriter::~AssetWriter() { cancelWriting(); }

Result<std::shared_ptr<AssetWriter>> AssetWriter::create(const std::string& path, const std::string& fileType) {
  if (!muxerFor(fileType)) return movie_detail::movieError(50, "AssetWriter: unknown file type " + fileType);
  std::error_code ec;
  const std::filesystem::path file(path);
  // An error while checking counts as no file; the folder check then decides.
  if (std::filesystem::exists(file, ec))
    return movie_detail::movieError(51, "AssetWriter: a file already exists at " + path);
  // A bare file name is written in the current folder.
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(folder, ec))
    return movie_detail::movieError(52, "AssetWriter: no folder for " + path);
  return std::shared_ptr<AssetWriter>(new AssetWriter(path, fileType));
}

std::string AssetWriter::videoEncoderName() { return movie_detail::VideoEncoder::encoderName(); }

bool AssetWriter::canAddInput(const std::shared_ptr<AssetWriterInput>& input) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!input || status_ != AssetWriterStatus::Unknown) return false;
  for (auto& existing : inputs_)
    if (existing == input || existing->mediaType() == input->mediaType()) return false;
  return true;
}

void AssetWriter::addInput(const std::shared_ptr<AssetWriterInput>& input) {
  if (!canAddInput(input)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Locks the writer before the input; the input keeps only a weak link back.
  std::lock_guard<std::mutex> inputLock(input->mutex_);
  input->writer_ = weak_from_this();
  inputs_.push_back(input);
}

std::vector<std::shared_ptr<AssetWriterInput>> AssetWriter::inputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inputs_;
}

Dictionary AssetWriter::metadata() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return metadata_;
}

void AssetWriter::setMetadata(Dictionary metadata) {
  std::lock_guard<std::mutex> lock(mutex_);
  metadata_ = std::move(metadata);
}

MediaTime AssetWriter::movieFragmentInterval() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fragmentInterval_;
}

void AssetWriter::setMovieFragmentInterval(const MediaTime& interval) {
  std::lock_guard<std::mutex> lock(mutex_);
  fragmentInterval_ = interval;
}

bool AssetWriter::startWriting() {
  FFmpegLog::install();
  std::lock_guard<std::mutex> lock(mutex_);
  if (status_ != AssetWriterStatus::Unknown) return false;
  auto state = std::make_unique<State>();
  auto opened = [&]() -> Result<void> {
    int rc = avformat_alloc_output_context2(&state->format, nullptr, muxerFor(fileType_), path_.c_str());
    if (rc < 0 || !state->format) return movie_detail::movieError(53, "AssetWriter: cannot make the file", rc);
    for (auto& input : inputs_) {
      if (input->mediaType() == MediaType::Video) {
        state->video = std::make_unique<movie_detail::VideoEncoder>();
        const auto& settings = input->videoSettings();
        // Only H.264 is accepted; each input that is not video is opened as audio.
        if (settings.codec != kVideoCodecH264)
          return movie_detail::movieError(54, "AssetWriter: unsupported video codec " + settings.codec);
        VX_TRY(state->video->open(state->format, settings.width, settings.height, input->transform()));
      } else {
        state->audio = std::make_unique<movie_detail::AudioEncoder>();
        const auto& settings = input->audioSettings();
        VX_TRY(state->audio->open(state->format, settings.sampleRate, settings.channels, settings.bitRate));
      }
    }
    if (inputs_.empty()) return movie_detail::movieError(55, "AssetWriter: nothing to write");
    // Only string metadata values reach the file; others are skipped.
    for (const auto& [key, value] : metadata_)
      if (value.isString()) av_dict_set(&state->format->metadata, key.c_str(), value.asString().c_str(), 0);
    // A file that appeared since the writer was made is not overwritten.
    std::error_code ec;
    if (std::filesystem::exists(path_, ec))
      return movie_detail::movieError(51, "AssetWriter: a file already exists at " + path_);
    // From here the file exists, so a later failure removes it.
    rc = avio_open2(&state->format->pb, path_.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
    if (rc < 0) return movie_detail::movieError(56, "AssetWriter: cannot open " + path_, rc);
    rc = avformat_write_header(state->format, nullptr);
    if (rc < 0) return movie_detail::movieError(57, "AssetWriter: cannot write the header of " + path_, rc);
    return {};
  }();
  // Kept even on failure so failLocked can see whether the output file was opened.
  state_ = std::move(state);
  if (!opened) {
    failLocked(opened.error());
    return false;
  }
  status_ = AssetWriterStatus::Writing;
  return true;
}

void AssetWriter::startSessionAtSourceTime(const MediaTime& time) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the first call counts; later session starts are ignored.
  if (!sessionStart_.isNumeric()) sessionStart_ = time;
}

bool AssetWriter::sessionStarted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessionStart_.isNumeric();
}

bool AssetWriter::appendVideo(const AssetWriterInput& input, const PixelBuffer& buffer, const MediaTime& time) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Refused quietly when not writing, after the input finished, or with no video input; a missing
  // time or session start fails the whole writer.
  if (status_ != AssetWriterStatus::Writing || input.isFinished() || !state_->video) return false;
  if (!sessionStart_.isNumeric() || !time.isNumeric()) {
    failLocked(movie_detail::movieError(58, "AssetWriter: a frame without a time or before the session started"));
    return false;
  }
  auto encoded = state_->video->encode(state_->format, buffer,
                                       ticksSince(time, sessionStart_, movie_detail::VideoEncoder::kTimescale));
  if (!encoded) {
    failLocked(encoded.error());
    return false;
  }
  return true;
}

bool AssetWriter::appendAudio(const AssetWriterInput& input, const AudioBuffer& buffer, const MediaTime& time) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (status_ != AssetWriterStatus::Writing || input.isFinished() || !state_->audio) return false;
  if (!sessionStart_.isNumeric() || !time.isNumeric()) {
    failLocked(movie_detail::movieError(58, "AssetWriter: sound without a time or before the session started"));
    return false;
  }
  // Sound times go to the encoder as seconds from the session start, not as ticks.
  auto encoded = state_->audio->encode(state_->format, buffer, time.seconds() - sessionStart_.seconds());
  if (!encoded) {
    failLocked(encoded.error());
    return false;
  }
  return true;
}

void AssetWriter::finishWriting() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (status_ != AssetWriterStatus::Writing) return;
  // Inputs are marked finished first, so appends arriving later are refused.
  for (auto& input : inputs_) input->markAsFinished();
  auto finished = [&]() -> Result<void> {
    // Each encoder's remaining packets are written before the trailer.
    if (state_->video) VX_TRY(state_->video->flush(state_->format));
    if (state_->audio) VX_TRY(state_->audio->flush(state_->format));
    int rc = av_write_trailer(state_->format);
    if (rc < 0) return movie_detail::movieError(59, "AssetWriter: cannot complete " + path_, rc);
    rc = avio_closep(&state_->format->pb);
    if (rc < 0) return movie_detail::movieError(59, "AssetWriter: cannot complete " + path_, rc);
    return {};
  }();
  if (!finished) {
    failLocked(finished.error());
    return;
  }
  // The file is kept; only the State is released.
  closeLocked(false);
  status_ = AssetWriterStatus::Completed;
}

void AssetWriter::cancelWriting() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Completed, Failed or already Cancelled writers are left as they are; cancelling before
  // startWriting removes nothing, since no file was made.
  if (status_ != AssetWriterStatus::Writing && status_ != AssetWriterStatus::Unknown) return;
  const bool started = status_ == AssetWriterStatus::Writing;
  closeLocked(started);
  status_ = AssetWriterStatus::Cancelled;
}

AssetWriterStatus AssetWriter::status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

Error AssetWriter::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

void AssetWriter::failLocked(const Error& error) {
  error_ = error;
  status_ = AssetWriterStatus::Failed;
  // The file is removed only while this writer's output is open, so a file that appeared at the
  // path from elsewhere (error 51) is left alone.
  closeLocked(state_ && state_->format && state_->format->pb);
}

void AssetWriter::closeLocked(bool removeFile) {
  // State goes first, closing the output, before the file is removed.
  state_.reset();
  if (removeFile) {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
}

}  // namespace plat

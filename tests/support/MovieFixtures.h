#pragma once
// Small movies for the movie tests, written with the platform's asset
// writer: `frames` frames at 30 fps, each split into a left and a right half
// of two flat colours that change from frame to frame, and optionally a
// 440 Hz tone. Header-only: only the tests that use it link the movie layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/movie/Asset.h"
#include "platform/media/movie/AssetReader.h"
#include "platform/media/movie/AssetWriter.h"
#include "platform/media/movie/AssetWriterInputPixelBufferAdaptor.h"

namespace vxtest {

struct MovieColor {
  uint8_t red, green, blue;
};

// The left and right colours of frame `index`.
inline MovieColor movieLeftColor(int index) {
  return {static_cast<uint8_t>(40 + 15 * index), 200, static_cast<uint8_t>(220 - 10 * index)};
}
inline MovieColor movieRightColor(int index) {
  return {200, static_cast<uint8_t>(30 + 12 * index), 60};
}

inline void fillMovieFrame(plat::PixelBuffer& buffer, int index) {
  for (int y = 0; y < buffer.height(); ++y) {
    uint8_t* row = buffer.baseAddress() + static_cast<size_t>(y) * buffer.bytesPerRow();
    for (int x = 0; x < buffer.width(); ++x) {
      MovieColor c = x < buffer.width() / 2 ? movieLeftColor(index) : movieRightColor(index);
      row[x * 4 + 0] = c.blue;
      row[x * 4 + 1] = c.green;
      row[x * 4 + 2] = c.red;
      row[x * 4 + 3] = 255;
    }
  }
}

// `count` samples of a 440 Hz tone at amplitude 0.5, from sample `first` on.
inline plat::AudioBuffer movieTone(int sampleRate, int first, int count) {
  plat::AudioBuffer audio;
  audio.sampleRate = sampleRate;
  audio.channels = 1;
  for (int i = 0; i < count; ++i)
    audio.samples.push_back(0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * (first + i) / sampleRate)));
  return audio;
}

// Writes the movie; a failure fails the running test.
inline void writeTestMovie(const std::string& path, int frames, int width, int height, bool withTone) {
  auto writer = plat::AssetWriter::create(path, plat::kFileTypeQuickTimeMovie);
  ASSERT_TRUE(writer) << writer.error().description();
  auto video = plat::AssetWriterInput::videoInput({plat::kVideoCodecH264, width, height});
  plat::AssetWriterInputPixelBufferAdaptor adaptor(video, width, height);
  (*writer)->addInput(video);
  auto audio = plat::AssetWriterInput::audioInput({44100, 1, 64000});
  if (withTone) (*writer)->addInput(audio);
  ASSERT_TRUE((*writer)->startWriting()) << (*writer)->error().description();
  (*writer)->startSessionAtSourceTime(plat::MediaTime::make(0, 30));
  for (int i = 0; i < frames; ++i) {
    auto buffer = adaptor.pixelBufferPool()->createPixelBuffer();
    fillMovieFrame(*buffer, i);
    ASSERT_TRUE(adaptor.appendPixelBuffer(*buffer, plat::MediaTime::make(i, 30))) << (*writer)->error().description();
    if (withTone) {
      plat::SampleBuffer sound;
      sound.audioBuffer = std::make_shared<plat::AudioBuffer>(movieTone(44100, i * 1470, 1470));
      sound.presentationTime = plat::MediaTime::make(i, 30);
      ASSERT_TRUE(audio->appendSampleBuffer(sound));
    }
  }
  (*writer)->finishWriting();
  ASSERT_EQ((*writer)->status(), plat::AssetWriterStatus::Completed) << (*writer)->error().description();
}

// What a movie file holds: its frames and the level and length of its sound.
struct MovieContents {
  std::vector<std::shared_ptr<plat::SampleBuffer>> frames;
  size_t soundSamples = 0;
  double soundRms = 0;
  bool hasSound = false;
};

// Reads the whole file; a failure fails the running test.
inline MovieContents readTestMovie(const std::string& path) {
  MovieContents contents;
  auto asset = plat::Asset::load(path);
  EXPECT_TRUE(asset) << asset.error().description();
  if (!asset) return contents;
  auto reader = plat::AssetReader::create(*asset);
  std::shared_ptr<plat::AssetReaderTrackOutput> video, sound;
  for (const auto& track : (*asset)->tracks()) {
    if (track.mediaType == plat::MediaType::Video && !video) video = reader->addOutput(track);
    if (track.mediaType == plat::MediaType::Audio && !sound) sound = reader->addOutput(track);
  }
  EXPECT_TRUE(reader->startReading()) << reader->error().description();
  while (auto frame = video ? video->copyNextSampleBuffer() : nullptr) contents.frames.push_back(frame);
  double sumSquares = 0;
  contents.hasSound = sound != nullptr;
  while (auto buffer = sound ? sound->copyNextSampleBuffer() : nullptr) {
    for (float v : buffer->audioBuffer->samples) sumSquares += double(v) * v;
    contents.soundSamples += buffer->audioBuffer->frameCount();
  }
  if (contents.soundSamples) contents.soundRms = std::sqrt(sumSquares / double(contents.soundSamples));
  EXPECT_EQ(reader->status(), plat::AssetReaderStatus::Completed) << reader->error().description();
  return contents;
}

// The colour at (x, y) of a BGRA frame.
inline MovieColor movieColorAt(const plat::PixelBuffer& frame, int x, int y) {
  const uint8_t* p = frame.baseAddress() + static_cast<size_t>(y) * frame.bytesPerRow() + static_cast<size_t>(x) * 4;
  return {p[2], p[1], p[0]};
}

}  // namespace vxtest

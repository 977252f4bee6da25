/*
 * Tests movie files. A generated clip with two coloured halves and a tone is loaded as an asset
 * and read back frame by frame and sample by sample. Size, timing, colour and sound level are
 * checked. Further tests cover a reader that cannot start, writer paths that are refused, a frame
 * that goes back in time, and reuse of pool buffers. startReader is the shared setup: it loads the
 * asset, adds a video output and optionally an audio output, and only then starts reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/MovieFixtures.h"
#include "support/TestEnvironment.h"
#include "platform/media/movie/Asset.h"
#include "platform/media/movie/AssetReader.h"

namespace movie_file_test {

// A colour channel survives H.264 within this much.
constexpr int kCodecTolerance = 10;

// Finds the pixel at (x, y) through the row stride, so padding in bytesPerRow is honoured. Bytes
// 2, 1 and 0 are red, green and blue, each compared within the codec tolerance.
void expectColorNear(const plat::PixelBuffer& frame, int x, int y, vxtest::MovieColor want, const char* where) {
  const uint8_t* p = frame.baseAddress() + static_cast<size_t>(y) * frame.bytesPerRow() + static_cast<size_t>(x) * 4;
  EXPECT_NEAR(p[2], want.red, kCodecTolerance) << where;
  EXPECT_NEAR(p[1], want.green, kCodecTolerance) << where;
  EXPECT_NEAR(p[0], want.blue, kCodecTolerance) << where;
}

// Returns null after a failed expectation if the asset does not load. The first video track always
// gets an output, and the first audio track does too when withSound is set.
std::shared_ptr<plat::AssetReader> startReader(const std::string& path, bool withSound,
                                               std::shared_ptr<plat::AssetReaderTrackOutput>* video,
                                               std::shared_ptr<plat::AssetReaderTrackOutput>* sound) {
  auto asset = plat::Asset::load(path);
  EXPECT_TRUE(asset) << asset.error().description();
  if (!asset) return nullptr;
  auto reader = plat::AssetReader::create(*asset);
  *video = reader->addOutput((*asset)->tracksWithMediaType(plat::MediaType::Video).at(0));
  if (withSound) *sound = reader->addOutput((*asset)->tracksWithMediaType(plat::MediaType::Audio).at(0));
  EXPECT_TRUE(reader->startReading()) << reader->error().description();
  return reader;
}

TEST(MovieFileTest, WrittenFramesAndToneReadBack) {
  vxtest::TempDir dir;
  const std::string path = dir.file("clip.mov");
  // 12 frames of 64 x 48 with sound, as the checks below confirm.
  vxtest::writeTestMovie(path, 12, 64, 48, true);

  auto asset = plat::Asset::load(path);
  ASSERT_TRUE(asset) << asset.error().description();
  ASSERT_EQ((*asset)->tracksWithMediaType(plat::MediaType::Video).size(), 1u);
  EXPECT_EQ((*asset)->tracksWithMediaType(plat::MediaType::Video)[0].width, 64);
  EXPECT_EQ((*asset)->tracksWithMediaType(plat::MediaType::Video)[0].height, 48);
  ASSERT_EQ((*asset)->tracksWithMediaType(plat::MediaType::Audio).size(), 1u);

  std::shared_ptr<plat::AssetReaderTrackOutput> video, sound;
  auto reader = startReader(path, true, &video, &sound);
  ASSERT_TRUE(reader);
  int frames = 0;
  double previous = -1;
  // Frames arrive in rising order at n/30 s. Each half's colour for frame n is sampled on the
  // middle row at x=8 and x=56.
  while (auto sample = video->copyNextSampleBuffer()) {
    const plat::PixelBuffer& frame = *sample->imageBuffer;
    ASSERT_EQ(frame.width(), 64);
    ASSERT_EQ(frame.height(), 48);
    EXPECT_GT(sample->presentationTime.seconds(), previous);
    EXPECT_NEAR(sample->presentationTime.seconds(), frames / 30.0, 1e-3);
    previous = sample->presentationTime.seconds();
    expectColorNear(frame, 8, 24, vxtest::movieLeftColor(frames), "left half");
    expectColorNear(frame, 56, 24, vxtest::movieRightColor(frames), "right half");
    ++frames;
  }
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(reader->status(), plat::AssetReaderStatus::Reading) << "the sound output has not run out yet";

  // Draining the sound output is what moves the reader to Completed.
  size_t samples = 0;
  double sumSquares = 0;
  while (auto sample = sound->copyNextSampleBuffer()) {
    ASSERT_EQ(sample->audioBuffer->sampleRate, 44100);
    for (float v : sample->audioBuffer->samples) sumSquares += double(v) * v;
    samples += sample->audioBuffer->frameCount();
  }
  EXPECT_EQ(reader->status(), plat::AssetReaderStatus::Completed);
  // AAC pads to whole frames of 1024 and adds its priming delay.
  EXPECT_GE(samples, 12u * 1470u);
  EXPECT_LE(samples, 12u * 1470u + 2048u);
  // A sine of amplitude 0.5 has an RMS of 0.5/√2 ≈ 0.354, expected within 0.05.
  const double rms = std::sqrt(sumSquares / double(samples));
  EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.05) << "the tone's level";
}

TEST(MovieFileTest, ReaderThatCannotStartSaysWhy) {
  vxtest::TempDir dir;
  const std::string path = dir.file("gone.mov");
  vxtest::writeTestMovie(path, 2, 64, 48, false);
  auto asset = plat::Asset::load(path);
  ASSERT_TRUE(asset);
  // The asset loaded, and then its file is overwritten with text. startReading therefore fails,
  // status becomes Failed, the error is in the movie domain and the output yields nothing. Loading
  // the overwritten file now fails too.
  std::ofstream(path, std::ios::trunc) << "no longer a movie";
  auto reader = plat::AssetReader::create(*asset);
  auto output = reader->addOutput((*asset)->tracks().at(0));
  EXPECT_FALSE(reader->startReading());
  EXPECT_EQ(reader->status(), plat::AssetReaderStatus::Failed);
  EXPECT_EQ(reader->error().domain(), plat::kMovieErrorDomain);
  EXPECT_EQ(output->copyNextSampleBuffer(), nullptr);

  auto garbage = plat::Asset::load(path);
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error().domain(), plat::kMovieErrorDomain);
}

TEST(MovieFileTest, WriterRefusesWhatWouldLoseOrBreakAFile) {
  vxtest::TempDir dir;
  const std::string existing = dir.file("taken.mov");
  std::ofstream(existing) << "keep me";
  // Three refusals: a file that already exists, a directory that does not exist, and an
  // unsupported type name. The existing file keeps its contents.
  EXPECT_FALSE(plat::AssetWriter::create(existing, plat::kFileTypeQuickTimeMovie));
  EXPECT_FALSE(plat::AssetWriter::create(dir.file("missing/clip.mov"), plat::kFileTypeQuickTimeMovie));
  EXPECT_FALSE(plat::AssetWriter::create(dir.file("clip.avi"), "public.avi"));
  std::ifstream in(existing);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "keep me");

  // A frame earlier than the one before fails the writer and removes its partial file.
  const std::string path = dir.file("order.mp4");
  auto writer = plat::AssetWriter::create(path, plat::kFileTypeMPEG4);
  ASSERT_TRUE(writer);
  auto video = plat::AssetWriterInput::videoInput({plat::kVideoCodecH264, 64, 48});
  plat::AssetWriterInputPixelBufferAdaptor adaptor(video, 64, 48);
  (*writer)->addInput(video);
  ASSERT_TRUE((*writer)->startWriting());
  (*writer)->startSessionAtSourceTime(plat::MediaTime::make(0, 30));
  auto buffer = adaptor.pixelBufferPool()->createPixelBuffer();
  EXPECT_TRUE(adaptor.appendPixelBuffer(*buffer, plat::MediaTime::make(2, 30)));
  EXPECT_FALSE(adaptor.appendPixelBuffer(*buffer, plat::MediaTime::make(1, 30)));
  EXPECT_EQ((*writer)->status(), plat::AssetWriterStatus::Failed);
  EXPECT_FALSE((*writer)->error().localizedDescription().empty());
  // After the failure the input accepts no more data and the partial order.mp4 is gone.
  EXPECT_FALSE(video->isReadyForMoreMediaData());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MovieFileTest, PoolNeverHandsOutABufferStillHeld) {
  plat::PixelBufferPool pool(4, 2);
  auto first = pool.createPixelBuffer();
  auto second = pool.createPixelBuffer();
  EXPECT_NE(first, second);
  auto* address = first.get();
  // Releasing the first buffer makes it the next one handed out, so two creations and one reuse
  // leave the pool with 2 buffers. A buffer still held is never reissued, since first and second
  // differ.
  first.reset();
  EXPECT_EQ(pool.createPixelBuffer().get(), address);
  EXPECT_EQ(pool.bufferCount(), 2u);
}

}  // namespace movie_file_test

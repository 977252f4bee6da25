// Movies in and out of the pipeline: the writer encodes frames and sound,
// movies read through filters and into writers, failures are reported.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "pix/PixContext.h"
#include "pix/PixGrayscaleFilter.h"
#include "pix/PixMovie.h"
#include "pix/PixMovieWriter.h"
#include "pix/PixRawDataInput.h"
#include "pix/PixRawDataOutput.h"
#include "pix/PixVideoCamera.h"
#include "pix/RecordingTarget.h"
#include "platform/core/Log.h"
#include "platform/core/Semaphore.h"
#include "platform/media/TestPatternFrameSource.h"
#include "support/FileSizeLimit.h"
#include "support/GlTestHarness.h"
#include "support/HangGuard.h"
#include "support/MovieFixtures.h"
#include "support/TestEnvironment.h"

namespace pix_movie_test {

using pix::PixMovie;
using pix::PixMovieWriter;
using pix::PixSize;

// Small frames keep encoding fast; at 30 frames a second the twelve frames run from time 0 to
// 11/30.
constexpr int kWidth = 64, kHeight = 48, kFrames = 12;
// A colour channel survives H.264 within this much.
constexpr int kCodecTolerance = 10;
// Seconds a test waits for work on other threads before it fails.
constexpr double kPatience = 60;

// Samples 8 pixels in from each side at mid-height and compares every channel with the fixture's
// colours for that frame index, within the codec tolerance.
void expectFrameColors(const plat::PixelBuffer& frame, int index) {
  const vxtest::MovieColor left = vxtest::movieColorAt(frame, 8, kHeight / 2);
  const vxtest::MovieColor right = vxtest::movieColorAt(frame, kWidth - 8, kHeight / 2);
  const vxtest::MovieColor wantLeft = vxtest::movieLeftColor(index), wantRight = vxtest::movieRightColor(index);
  EXPECT_NEAR(left.red, wantLeft.red, kCodecTolerance) << "frame " << index;
  EXPECT_NEAR(left.green, wantLeft.green, kCodecTolerance) << "frame " << index;
  EXPECT_NEAR(left.blue, wantLeft.blue, kCodecTolerance) << "frame " << index;
  EXPECT_NEAR(right.red, wantRight.red, kCodecTolerance) << "frame " << index;
  EXPECT_NEAR(right.green, wantRight.green, kCodecTolerance) << "frame " << index;
  EXPECT_NEAR(right.blue, wantRight.blue, kCodecTolerance) << "frame " << index;
}

// Draws generated frames into a writer, the way a source would.
class FrameFeeder {
 public:
  // The raw-data input reads straight from the pixel buffer's memory, so refilling the buffer and
  // uploading gives each frame's pixels.
  FrameFeeder() : buffer_(plat::PixelBuffer::createBGRA(kWidth, kHeight)) {
    input_ = std::make_shared<pix::PixRawDataInput>(buffer_->baseAddress(), PixSize{kWidth, kHeight});
  }
  // Fills the buffer with frame index's colours, uploads them, then hands the writer the texture
  // and the frame on the context queue; the sync dispatch returns only after both calls have run.
  void send(PixMovieWriter& writer, int index, const plat::MediaTime& time) {
    vxtest::fillMovieFrame(*buffer_, index);
    input_->uploadBytes(buffer_->baseAddress());
    pix::dispatchSyncOnContextQueue([&] {
      writer.setInputTexture(input_->outputTexture(), 0);
      writer.newFrameReadyAtTime(time, 0);
    });
  }

 private:
  std::shared_ptr<plat::PixelBuffer> buffer_;
  std::shared_ptr<pix::PixRawDataInput> input_;
};

// Records the time of every frame; read from the test's thread.
class FrameTimesTarget : public vxtest::RecordingTarget {
 public:
  // Frames can arrive on another thread, so the time is appended under the lock.
  void newFrameReadyAtTime(const plat::MediaTime& time, int index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    times_.push_back(time.seconds());
    (void)index;
  }
  // Returns a copy taken under the lock, so the test's thread can read while frames keep arriving.
  std::vector<double> times() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return times_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<double> times_;
};

// Counts completions and failures and signals told after either one, so a test can wait for
// whichever comes first.
struct MovieDelegate : pix::PixMovieDelegate {
  std::atomic<int> completed{0};
  std::atomic<int> failed{0};
  std::atomic<bool> completedOnContextQueue{false};
  plat::Semaphore told{0};
  void didCompletePlayingMovie() override {
    // Records whether completion ran on the shared context queue before counting and signalling,
    // so a waiter woken by told sees the flag.
    completedOnContextQueue = pix::PixContext::sharedContextQueue().isCurrent();
    ++completed;
    told.signal();
  }
  void didFailToPlayMovie(const plat::Error&) override {
    ++failed;
    told.signal();
  }
};

// Each test writes its movies into its own temporary directory.
class PixMovieTest : public vxtest::GlTest {
 protected:
  vxtest::TempDir dir;
};

// Live encoding appends on the writing queue; here that queue is held while
// eleven frames are drawn, so a frame whose buffer were drawn over by the
// next would come out in the next frame's colours.
TEST_F(PixMovieTest, WrittenFramesReadBackEachWithItsOwnPixels) {
  const std::string path = dir.file("written.mov");
  auto writer = std::make_shared<PixMovieWriter>(path, PixSize{kWidth, kHeight});
  // A writer made with only a path and a size encodes live video.
  ASSERT_TRUE(writer->encodingLiveVideo());
  FrameFeeder feeder;
  writer->startRecording();
  feeder.send(*writer, 0, plat::MediaTime::make(0, 30));
  plat::Semaphore hold{0};
  // Blocks the writing queue until hold is signalled, so frames 1 to 11 are all sent while no
  // append can run.
  writer->movieWritingQueue().async([&] { hold.wait(); });
  for (int i = 1; i < kFrames; ++i) feeder.send(*writer, i, plat::MediaTime::make(i, 30));
  hold.signal();
  writer->finishRecording();
  ASSERT_EQ(writer->assetWriter()->status(), plat::AssetWriterStatus::Completed);
  // The duration runs from the first frame's time to the last's: 11/30 s.
  EXPECT_NEAR(writer->duration().seconds(), (kFrames - 1) / 30.0, 1e-6);

  vxtest::MovieContents movie = vxtest::readTestMovie(path);
  // Every frame must read back, and each with its own index's colours.
  ASSERT_EQ(movie.frames.size(), size_t(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    const plat::PixelBuffer& frame = *movie.frames[size_t(i)]->imageBuffer;
    ASSERT_EQ(frame.width(), kWidth);
    ASSERT_EQ(frame.height(), kHeight);
    expectFrameColors(frame, i);
  }
}

TEST_F(PixMovieTest, WriterReportsWhatItCouldNotWrite) {
  // A writer that cannot be made says so when recording starts.
  const std::string taken = dir.file("taken.mov");
  // A file already at the path makes the writer fail to start.
  std::ofstream(taken) << "someone's file";
  auto refused = std::make_shared<PixMovieWriter>(taken, PixSize{kWidth, kHeight});
  std::vector<plat::Error> errors;
  refused->setFailureBlock([&](const plat::Error& error) { errors.push_back(error); });
  int completions = 0;
  refused->setCompletionBlock([&] { ++completions; });
  refused->startRecording();
  // The failure block hears exactly one error, and the file already there is left in place.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].domain(), plat::kMovieErrorDomain);
  EXPECT_TRUE(std::filesystem::file_size(taken) > 0);

  // A frame the file cannot take (earlier than the last) fails the append,
  // which is reported rather than only logged.
  errors.clear();
  // Live encoding is switched off in the settings, which encodingLiveVideo reports back.
  plat::Dictionary settings{{pix::kPixVideoCodecKey, plat::kVideoCodecH264},
                            {pix::kPixVideoWidthKey, kWidth},
                            {pix::kPixVideoHeightKey, kHeight},
                            {pix::kPixEncodingLiveVideoKey, false}};
  auto writer =
      std::make_shared<PixMovieWriter>(dir.file("order.mp4"), PixSize{kWidth, kHeight}, plat::kFileTypeMPEG4, &settings);
  EXPECT_FALSE(writer->encodingLiveVideo());
  writer->setFailureBlock([&](const plat::Error& error) { errors.push_back(error); });
  FrameFeeder feeder;
  plat::LogCapture log;
  writer->startRecording();
  // The first frame at 2/30 is accepted; the next one, at 1/30, is earlier and its append fails.
  feeder.send(*writer, 0, plat::MediaTime::make(2, 30));
  EXPECT_TRUE(errors.empty());
  feeder.send(*writer, 1, plat::MediaTime::make(1, 30));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors[0].localizedDescription().empty());
  EXPECT_TRUE(log.contains("Problem appending pixel buffer at time:"));
  // The failed append leaves the underlying writer in the Failed state.
  EXPECT_EQ(writer->assetWriter()->status(), plat::AssetWriterStatus::Failed);
}

// Hears a writer's outcome as its delegate.
struct WriterDelegate : pix::PixMovieWriterDelegate {
  // Counted atomically, because the writer may report from another queue.
  std::atomic<int> completed{0};
  // Guards errors, which the test reads after the writer has finished.
  std::mutex mutex;
  std::vector<plat::Error> errors;
  void movieRecordingCompleted() override { ++completed; }
  void movieRecordingFailedWithError(const plat::Error& error) override {
    std::lock_guard<std::mutex> lock(mutex);
    errors.push_back(error);
  }
};

// Finishing writes the rest of the file; when the disk refuses it (here a
// file-size cap at what is already written) the movie is incomplete: the
// failure is reported, to the failure block or else the delegate, nothing
// is reported as completed, and no unplayable file is left.
TEST_F(PixMovieTest, AMovieThatCannotBeCompletedIsReportedAsAFailure) {
  // Runs once with completion and failure blocks that forward to the delegate and once with the
  // delegate alone, since the delegate is to hear the outcome only when no block is set.
  for (const bool block : {true, false}) {
    SCOPED_TRACE(block ? "failure block" : "delegate");
    const std::string path = dir.file(block ? "capped-block.mov" : "capped-delegate.mov");
    auto writer = std::make_shared<PixMovieWriter>(path, PixSize{kWidth, kHeight});
    auto heard = std::make_shared<WriterDelegate>();
    writer->setDelegate(heard);
    if (block) {
      writer->setFailureBlock([heard](const plat::Error& error) { heard->movieRecordingFailedWithError(error); });
      writer->setCompletionBlock([heard] { heard->movieRecordingCompleted(); });
    }
    FrameFeeder feeder;
    writer->startRecording();
    for (int i = 0; i < kFrames; ++i) feeder.send(*writer, i, plat::MediaTime::make(i, 30));
    // An empty sync on the writing queue returns only after the appends queued before it, so the
    // file size measured next includes them.
    writer->movieWritingQueue().sync([] {});  // every append is done
    {
      // Caps file size at what is already on disk, so the rest of the file cannot be written when
      // recording finishes.
      vxtest::FileSizeLimit cap(std::filesystem::file_size(path));
      std::atomic<bool> handled{false};
      writer->finishRecordingWithCompletionHandler([&] { handled = true; });
      // Flushes the context queue, so any work the finish queued there has run before the
      // handler's flag is checked.
      pix::dispatchSyncOnContextQueue([] {});
      EXPECT_TRUE(handled) << "the caller's handler runs either way";
    }
    // Reads errors under the delegate's own lock.
    std::lock_guard<std::mutex> lock(heard->mutex);
    ASSERT_EQ(heard->errors.size(), 1u) << "the failure is reported once";
    EXPECT_EQ(heard->errors[0].domain(), plat::kMovieErrorDomain);
    EXPECT_EQ(heard->completed, 0);
    EXPECT_EQ(writer->assetWriter()->status(), plat::AssetWriterStatus::Failed);
    // The incomplete file is deleted rather than left behind.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// The movie feeds both a grayscale filter and a recording target; the filter feeds a raw output
// whose block stores each frame's grey values at two points.
TEST_F(PixMovieTest, MovieReadsThroughAFilter) {
  const std::string path = dir.file("source.mov");
  vxtest::writeTestMovie(path, kFrames, kWidth, kHeight, false);
  auto asset = plat::Asset::load(path);
  ASSERT_TRUE(asset);
  auto movie = PixMovie::createWithAsset(*asset);
  auto filter = std::make_shared<pix::PixGrayscaleFilter>();
  auto output = std::make_shared<pix::PixRawDataOutput>(PixSize{kWidth, kHeight}, false);
  auto end = std::make_shared<vxtest::RecordingTarget>();
  movie->addTarget(filter);
  movie->addTarget(end);
  filter->addTarget(output);
  std::vector<std::pair<int, int>> grays;  // left, right
  output->setNewFrameAvailableBlock([&] {
    const uint8_t* bytes = output->rawBytesForImage();
    // The first byte of the 4-byte pixel at mid-height; for x = 8 that is byte (24 * 64 + 8) * 4 =
    // 6176.
    auto at = [&](int x) { return int(bytes[(size_t(kHeight / 2) * kWidth + size_t(x)) * 4]); };
    grays.emplace_back(at(8), at(kWidth - 8));
  });
  auto delegate = std::make_shared<MovieDelegate>();
  movie->setDelegate(delegate);
  // The assertions that follow expect every frame to have been delivered by the time
  // startProcessing returns for a movie made from an asset.
  movie->startProcessing();

  ASSERT_EQ(grays.size(), size_t(kFrames));
  // The grey output is expected to match this weighting of red, green and blue within the codec
  // tolerance.
  auto luminance = [](vxtest::MovieColor c) { return 0.2125 * c.red + 0.7154 * c.green + 0.0721 * c.blue; };
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_NEAR(grays[size_t(i)].first, luminance(vxtest::movieLeftColor(i)), kCodecTolerance) << "frame " << i;
    EXPECT_NEAR(grays[size_t(i)].second, luminance(vxtest::movieRightColor(i)), kCodecTolerance) << "frame " << i;
  }
  EXPECT_EQ(end->frames, kFrames);
  // The last frame's time is 11/30 s, and end is the last call the target hears.
  EXPECT_NEAR(end->lastTime.seconds(), (kFrames - 1) / 30.0, 1e-3);
  EXPECT_EQ(end->calls.back(), "end");
  EXPECT_TRUE(movie->videoEncodingIsFinished());
  EXPECT_TRUE(movie->audioEncodingIsFinished()) << "no sound track: finished from the start";
  EXPECT_EQ(delegate->completed, 1);
  EXPECT_EQ(delegate->failed, 0);
}

// A movie transcoded through a synchronized writer: the writer pulls frames
// and sound as fast as it encodes them.
TEST_F(PixMovieTest, SoundPassesThroughTheWriter) {
  const std::string source = dir.file("toned.mov"), copy = dir.file("copy.mov");
  vxtest::writeTestMovie(source, kFrames, kWidth, kHeight, true);
  auto asset = plat::Asset::load(source);
  ASSERT_TRUE(asset);
  auto movie = PixMovie::createWithAsset(*asset);
  auto writer = std::make_shared<PixMovieWriter>(copy, PixSize{kWidth, kHeight});
  movie->addTarget(writer);
  // Giving the movie the writer as audio target adds an audio track to the writer.
  movie->setAudioEncodingTarget(writer);
  EXPECT_TRUE(writer->hasAudioTrack());
  // Synchronized encoding turns the writer's live encoding off, which the next line checks.
  movie->enableSynchronizedEncodingUsingMovieWriter(writer);
  EXPECT_FALSE(writer->encodingLiveVideo());
  plat::Semaphore done{0};
  PixMovieWriter* raw = writer.get();
  // Captures a raw pointer, so the block the writer stores keeps no owning reference to that
  // writer; finishing from the completion block and signalling lets the test wait for the whole
  // file.
  writer->setCompletionBlock([raw, &done] {
    raw->finishRecording();
    done.signal();
  });
  std::vector<plat::Error> errors;
  writer->setFailureBlock([&](const plat::Error& error) { errors.push_back(error); });
  writer->startRecording();
  movie->startProcessing();
  // Fails instead of hanging if the writer never completes within kPatience seconds.
  ASSERT_TRUE(done.wait(kPatience));
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(writer->assetWriter()->status(), plat::AssetWriterStatus::Completed);

  vxtest::MovieContents contents = vxtest::readTestMovie(copy);
  ASSERT_EQ(contents.frames.size(), size_t(kFrames));
  expectFrameColors(*contents.frames[5]->imageBuffer, 5);
  ASSERT_TRUE(contents.hasSound);
  // Each AAC pass may add a frame of priming and padding.
  EXPECT_GE(contents.soundSamples, size_t(kFrames) * 1470);
  EXPECT_LE(contents.soundSamples, size_t(kFrames) * 1470 + 4096);
  // The expected value is the RMS of a sine with peak 0.5, about 0.354.
  EXPECT_NEAR(contents.soundRms, 0.5 / std::sqrt(2.0), 0.05);
}

TEST_F(PixMovieTest, ReaderThatCannotStartIsReported) {
  const std::string path = dir.file("changed.mov");
  vxtest::writeTestMovie(path, 2, kWidth, kHeight, false);
  auto asset = plat::Asset::load(path);
  ASSERT_TRUE(asset);
  // The asset is loaded before the file is overwritten, so the movie is made but its reader cannot
  // start.
  std::ofstream(path, std::ios::trunc) << "not a movie any more";

  plat::LogCapture log;
  auto movie = PixMovie::createWithAsset(*asset);
  auto target = std::make_shared<vxtest::RecordingTarget>();
  movie->addTarget(target);
  auto delegate = std::make_shared<MovieDelegate>();
  movie->setDelegate(delegate);
  movie->startProcessing();
  // The failure is reported by the time startProcessing returns, once, with no completion and no
  // frame reaching the target.
  EXPECT_EQ(delegate->failed, 1);
  EXPECT_EQ(delegate->completed, 0);
  ASSERT_TRUE(movie->error());
  EXPECT_EQ(movie->error()->domain(), plat::kMovieErrorDomain);
  EXPECT_TRUE(log.contains("Error reading from file at URL: " + path));
  EXPECT_EQ(target->frames, 0);

  // A path that is no movie at all fails the same way, from its queue.
  auto byPath = PixMovie::createWithURL(path);
  auto pathDelegate = std::make_shared<MovieDelegate>();
  byPath->setDelegate(pathDelegate);
  byPath->startProcessing();
  ASSERT_TRUE(pathDelegate->told.wait(kPatience));
  EXPECT_EQ(pathDelegate->failed, 1);
  EXPECT_EQ(pathDelegate->completed, 0);
}

// A movie made from a path reads on a queue of its own, so completion is reported away from the
// context queue.
TEST_F(PixMovieTest, MovieFromAPathReadsOffTheContextQueue) {
  const std::string path = dir.file("path.mov");
  vxtest::writeTestMovie(path, kFrames, kWidth, kHeight, false);
  auto movie = PixMovie::createWithURL(path);
  auto target = std::make_shared<vxtest::RecordingTarget>();
  movie->addTarget(target);
  auto delegate = std::make_shared<MovieDelegate>();
  movie->setDelegate(delegate);
  movie->startProcessing();
  ASSERT_TRUE(delegate->told.wait(kPatience));
  EXPECT_EQ(delegate->completed, 1);
  EXPECT_FALSE(delegate->completedOnContextQueue) << "the read loop held the context queue";
  // Frames reach targets through the context queue, so it is flushed before they are counted.
  pix::dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(target->frames, kFrames);
  EXPECT_EQ(target->size, (PixSize{kWidth, kHeight}));
}

// Nothing of a sound-only movie is read without an audio target: the movie
// ends at once instead of waiting for a track it does not read.
TEST_F(PixMovieTest, SoundOnlyMovieWithoutAudioTargetEnds) {
  const std::string path = dir.file("sound.mov");
  {
    // Builds a movie with a single audio input, 44100 Hz mono at 64000 bits a second, and no video
    // track.
    auto writer = plat::AssetWriter::create(path, plat::kFileTypeQuickTimeMovie);
    ASSERT_TRUE(writer);
    auto audio = plat::AssetWriterInput::audioInput({44100, 1, 64000});
    (*writer)->addInput(audio);
    ASSERT_TRUE((*writer)->startWriting());
    (*writer)->startSessionAtSourceTime(plat::MediaTime::make(0, 30));
    plat::SampleBuffer sound;
    // A single buffer of test tone is the file's only content.
    sound.audioBuffer = std::make_shared<plat::AudioBuffer>(vxtest::movieTone(44100, 0, 4410));
    sound.presentationTime = plat::MediaTime::make(0, 30);
    ASSERT_TRUE(audio->appendSampleBuffer(sound));
    (*writer)->finishWriting();
  }
  auto asset = plat::Asset::load(path);
  ASSERT_TRUE(asset) << asset.error().description();
  auto movie = PixMovie::createWithAsset(*asset);
  auto delegate = std::make_shared<MovieDelegate>();
  movie->setDelegate(delegate);
  {
    // The fault this catches is a read loop that never ends.
    vxtest::HangGuard guard(5, "a sound-only movie without an audio target is still being read");
    movie->startProcessing();
  }
  EXPECT_EQ(delegate->completed, 1);
  EXPECT_EQ(delegate->failed, 0);
}

TEST_F(PixMovieTest, RepeatingMovieStartsOverWithoutEnding) {
  // Each pass of a repeating movie is started from the main loop, which runUntil turns below.
  vxtest::TestEnvironment env;  // the main loop that starts each pass
  const std::string path = dir.file("loop.mov");
  vxtest::writeTestMovie(path, 3, kWidth, kHeight, false);
  auto movie = PixMovie::createWithURL(path);
  movie->setShouldRepeat(true);
  auto target = std::make_shared<FrameTimesTarget>();
  movie->addTarget(target);
  auto delegate = std::make_shared<MovieDelegate>();
  movie->setDelegate(delegate);
  movie->startProcessing();
  // Five frames from a three-frame movie means the second pass has begun.
  ASSERT_TRUE(env.loop().runUntil([&] { return target->times().size() >= 5; }, kPatience));
  EXPECT_EQ(delegate->completed, 0) << "the end of a pass is no end";
  // Cancelling is the only way a repeating movie ends, and it is reported as a single completion.
  movie->cancelProcessing();
  ASSERT_TRUE(delegate->told.wait(kPatience));
  EXPECT_EQ(delegate->completed, 1);
  const std::vector<double> times = target->times();
  // Times run 0, 1/30, 2/30 and then start over at 0 and 1/30.
  EXPECT_NEAR(times[2], 2 / 30.0, 1e-3);
  EXPECT_NEAR(times[3], 0.0, 1e-3) << "the first frame follows the last";
  EXPECT_NEAR(times[4], 1 / 30.0, 1e-3);
}

// The video camera records its microphone's sound into its writer.
TEST_F(PixMovieTest, CameraSendsItsSoundToTheWriter) {
  // The device list is saved here and restored once the camera is gone.
  auto saved = plat::CaptureDevice::devices();
  // A back camera driven by a test-pattern source plus one audio-only microphone, so capture needs
  // no hardware.
  plat::CaptureDevice::setDevices(
      {plat::CaptureDevice::makeCamera("back", plat::CaptureDevicePosition::Back,
                                       std::make_shared<plat::TestPatternFrameSource>()),
       std::make_shared<plat::CaptureDevice>("mic", plat::MediaType::Audio, plat::CaptureDevicePosition::Unspecified)});
  {
    // The camera and writer live in this block, so they are destroyed before the device list is
    // restored.
    auto camera = pix::PixVideoCamera::create(plat::kCaptureSessionPresetLow, plat::CaptureDevicePosition::Back);
    ASSERT_TRUE(camera);
    int width = 0, height = 0;
    // The writer takes the session's actual video size, which depends on the preset.
    camera->captureSession()->videoSize(&width, &height);
    const std::string path = dir.file("camera.mov");
    auto writer = std::make_shared<PixMovieWriter>(path, PixSize{float(width), float(height)});
    camera->addTarget(writer);
    camera->setAudioEncodingTarget(writer);
    ASSERT_TRUE(camera->audioOutput());
    EXPECT_EQ(camera->microphone()->uniqueID(), "mic");
    // An audio output already exists, so a second call adds nothing and returns false.
    EXPECT_FALSE(camera->addAudioInputsAndOutputs()) << "one audio output only";
    writer->startRecording();
    // With automatic delivery off, each pumpFrame delivers one frame, and the flush after it lets
    // the frame reach the writer.
    camera->captureSession()->setDeliversFramesAutomatically(false);
    camera->startCameraCapture();
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(camera->captureSession()->pumpFrame());
      pix::dispatchSyncOnContextQueue([] {});
    }
    camera->stopCameraCapture();
    writer->finishRecording();
    // Clearing the audio target removes the audio output, leaving a single session output.
    camera->setAudioEncodingTarget(nullptr);
    EXPECT_FALSE(camera->audioOutput());
    EXPECT_EQ(camera->captureSession()->outputs().size(), 1u);

    vxtest::MovieContents contents = vxtest::readTestMovie(path);
    EXPECT_EQ(contents.frames.size(), 6u);
    ASSERT_TRUE(contents.hasSound);
    // At 1470 samples a frame, at least five frames' worth of sound must have been recorded.
    EXPECT_GE(contents.soundSamples, 5u * 1470);
  }
  plat::CaptureDevice::setDevices(saved);
}

}  // namespace pix_movie_test

/*
 * Tests capture sessions fed by a test-pattern camera, the still-image output, the V4L2 source's
 * open errors and the pattern source's frames. Fixture connects a back camera to a session through
 * a CaptureDeviceInput and sends video samples to a Counter delegate on the high-priority global
 * queue. Tests either pump frames by hand with automatic delivery off or let a running session
 * deliver frames by itself. The last two tests check that frames a delegate does not want are
 * skipped rather than made, and that each pattern frame matches a full conversion of the same
 * drawn picture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/Semaphore.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/CaptureStillImageOutput.h"
#include "platform/media/CaptureVideoDataOutput.h"
#include "platform/media/PixelBufferConversion.h"
#include "platform/media/TestPatternFrameSource.h"
#include "platform/media/V4L2FrameSource.h"

using namespace plat;

namespace {
// The delegate queue is concurrent: two frames can arrive at once, so the
// last one is kept under a lock.
struct Counter : CaptureSampleBufferDelegate {
  std::atomic<int> frames{0};
  std::mutex mutex;
  std::shared_ptr<SampleBuffer> kept;
  void captureOutput(CaptureOutput*, const std::shared_ptr<SampleBuffer>& sample, CaptureConnection*) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      kept = sample;
    }
    ++frames;
  }
  // Returns a copy of the shared pointer, taken under the lock, so the sample stays alive even if
  // a later frame replaces kept.
  std::shared_ptr<SampleBuffer> last() {
    std::lock_guard<std::mutex> lock(mutex);
    return kept;
  }
};

struct Fixture {
  std::shared_ptr<CaptureDevice> camera =
      CaptureDevice::makeCamera("cam", CaptureDevicePosition::Back, std::make_shared<TestPatternFrameSource>());
  CaptureSession session;
  std::shared_ptr<CaptureVideoDataOutput> video = std::make_shared<CaptureVideoDataOutput>();
  std::shared_ptr<Counter> counter = std::make_shared<Counter>();
  Fixture() {
    session.addInput(CaptureDeviceInput::create(camera));
    session.addOutput(video);
    video->setSampleBufferDelegate(counter, &GlobalQueue::get(QueuePriority::High));
  }
  // Frames already handed to the delegate's queue finish before the test
  // ends, so none is still queued when the process exits.
  ~Fixture() {
    session.stopRunning();
    GlobalQueue::get(QueuePriority::High).sync([] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};
}  // namespace

TEST(CaptureSessionTest, PumpsFramesOfThePresetSizeAndFormatOnlyWhileRunning) {
  Fixture f;
  f.session.setDeliversFramesAutomatically(false);
  f.session.setSessionPreset(kCaptureSessionPreset640x480);
  f.video->setVideoPixelFormat(kPixelFormat420YpCbCr8BiPlanarVideoRange);
  // Before startRunning, pumpFrame delivers nothing and returns false.
  EXPECT_FALSE(f.session.pumpFrame());
  f.session.startRunning();
  EXPECT_TRUE(f.session.pumpFrame());
  EXPECT_TRUE(f.session.pumpFrame());
  EXPECT_EQ(f.counter->frames.load(), 2);
  EXPECT_EQ(f.counter->last()->imageBuffer->width(), 640);
  EXPECT_EQ(f.counter->last()->imageBuffer->pixelFormat(), kPixelFormat420YpCbCr8BiPlanarVideoRange);
  // Frame n is stamped n/30, so the second pumped frame carries 1/30.
  EXPECT_EQ(f.counter->last()->presentationTime, MediaTime::make(1, 30));
  f.session.stopRunning();
  // Once the session is stopped, pumping fails again.
  EXPECT_FALSE(f.session.pumpFrame());
}

TEST(CaptureSessionTest, RunningSessionDeliversOnItsOwn) {
  Fixture f;
  f.session.setSessionPreset(kCaptureSessionPresetLow);
  Error error;
  ASSERT_TRUE(f.camera->lockForConfiguration(&error));
  // A minimum frame duration of 1/200 s allows up to 200 frames a second, so three frames arrive
  // quickly.
  f.camera->setActiveVideoMinFrameDuration(MediaTime::make(1, 200));
  f.camera->unlockForConfiguration();
  f.session.startRunning();
  // Polls every 5 ms until three frames have arrived, giving up after 3000 tries (about 15 s), so
  // a stalled session fails instead of hanging.
  for (int i = 0; i < 3000 && f.counter->frames.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  f.session.stopRunning();
  EXPECT_GE(f.counter->frames.load(), 3);
}

TEST(CaptureSessionTest, ConfigurationLockAndDevices) {
  Fixture f;
  Error error;
  EXPECT_TRUE(f.camera->lockForConfiguration(&error));
  // A second lock while the first is held fails, so the lock cannot be taken twice.
  EXPECT_FALSE(f.camera->lockForConfiguration(&error));
  f.camera->unlockForConfiguration();
  f.camera->setConfigurationLockAvailable(false);
  // With the lock made unavailable, locking fails even though the lock is not held, and error is
  // filled in.
  EXPECT_FALSE(f.camera->lockForConfiguration(&error));
  EXPECT_EQ(error.domain(), "AVFoundationErrorDomain");
  f.camera->setConnected(false);
  // A disconnected camera gives no input at all.
  EXPECT_EQ(CaptureDeviceInput::create(f.camera), nullptr);
  // canAddInput refuses a second camera's input in a session that already holds the fixture's
  // camera input.
  EXPECT_FALSE(f.session.canAddInput(CaptureDeviceInput::create(
      CaptureDevice::makeCamera("second", CaptureDevicePosition::Front, nullptr))));
  auto defaults = CaptureDevice::devicesWithMediaType(MediaType::Video);
  // The default device list holds exactly two devices, back then front, however many cameras this
  // test has made with makeCamera.
  ASSERT_EQ(defaults.size(), 2u);
  EXPECT_EQ(defaults[0]->position(), CaptureDevicePosition::Back);
  EXPECT_EQ(defaults[1]->position(), CaptureDevicePosition::Front);
}

TEST(CaptureSessionTest, StillOutputIsBusyWhileCapturing) {
  Fixture f;
  auto still = std::make_shared<CaptureStillImageOutput>();
  f.session.setSessionPreset(kCaptureSessionPresetPhoto);
  f.session.addOutput(still);
  // holdCaptures(true) keeps the capture pending, so isCapturingStillImage can be seen true before
  // the handler runs.
  still->holdCaptures(true);
  Semaphore done(0);
  std::shared_ptr<SampleBuffer> photo;
  still->captureStillImageAsynchronously(nullptr, [&](const std::shared_ptr<SampleBuffer>& s, const std::optional<Error>&) {
    photo = s;
    done.signal();
  });
  EXPECT_TRUE(still->isCapturingStillImage());
  still->holdCaptures(false);
  // The handler runs on another thread; waiting on the semaphore orders its write to photo before
  // the reads below.
  done.wait();
  EXPECT_FALSE(still->isCapturingStillImage());
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->imageBuffer->width(), 2592);

  // failNextCapture makes the next capture finish with this error and a null sample, as the
  // handler's checks expect.
  still->failNextCapture(Error("AVFoundationErrorDomain", -11800));
  std::optional<Error> failure;
  still->captureStillImageAsynchronously(nullptr, [&](const std::shared_ptr<SampleBuffer>& s, const std::optional<Error>& e) {
    EXPECT_EQ(s, nullptr);
    failure = e;
    done.signal();
  });
  done.wait();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), -11800);
}

TEST(V4L2FrameSourceTest, MissingOrUnsuitableDevicesAreErrors) {
  // open reports failure as a result, not an exception. A missing path fails with the source's own
  // error domain, and /dev/null, which is not a video device, fails too.
  auto missing = V4L2FrameSource::open("/nonexistent/video0");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().domain(), "V4L2FrameSource");
  auto notACamera = V4L2FrameSource::open("/dev/null");
  ASSERT_FALSE(notACamera.ok());
}

namespace {
// Counts the frames made and skipped.
struct SessionTestCountingSource : TestPatternFrameSource {
  std::atomic<int> made{0}, skipped{0};
  // Counts the call and then draws the frame the way the base pattern source does, so the frames
  // themselves are unchanged.
  std::shared_ptr<PixelBuffer> nextFrame(uint32_t format, int width, int height) override {
    ++made;
    return TestPatternFrameSource::nextFrame(format, width, height);
  }
  // Called in place of nextFrame for a frame no one wants; here it only counts.
  void skipFrame() override { ++skipped; }
};

struct SessionTestBusyDelegate : Counter {
  std::atomic<bool> busy{false};
  // Before making a frame the session asks the delegate whether it wants it; while busy is set the
  // answer is no.
  bool wantsSampleBuffer() override { return !busy.load(); }
};
}  // namespace

// A frame the delegate would drop is never made; the frame count still
// advances, as it does for frames dropped on arrival.
TEST(CaptureSessionTest, FramesTheDelegateWouldDropAreNotMade) {
  auto source = std::make_shared<SessionTestCountingSource>();
  auto camera = CaptureDevice::makeCamera("cam", CaptureDevicePosition::Back, source);
  CaptureSession session;
  auto video = std::make_shared<CaptureVideoDataOutput>();
  auto delegate = std::make_shared<SessionTestBusyDelegate>();
  session.addInput(CaptureDeviceInput::create(camera));
  session.addOutput(video);
  video->setSampleBufferDelegate(delegate, &GlobalQueue::get(QueuePriority::High));
  session.setDeliversFramesAutomatically(false);
  session.startRunning();
  EXPECT_TRUE(session.pumpFrame());
  delegate->busy = true;
  EXPECT_TRUE(session.pumpFrame());
  delegate->busy = false;
  EXPECT_TRUE(session.pumpFrame());
  session.stopRunning();
  // Three pumps give two frames made, one skipped and two delivered. The last frame is stamped
  // 2/30 because the skipped frame still used the 1/30 slot.
  EXPECT_EQ(source->made.load(), 2);
  EXPECT_EQ(source->skipped.load(), 1);
  EXPECT_EQ(delegate->frames.load(), 2);
  EXPECT_EQ(delegate->last()->presentationTime, MediaTime::make(2, 30));
}

// Pattern frames are a cached picture with only the square redrawn: each is
// what converting the whole pattern gives, in every format, square edges on
// odd rows included (48 rows: the square starts on row 21).
TEST(CaptureSessionTest, PatternFramesEqualAWholeConversion) {
  // The eight bar colours as RGB, from left to right.
  const uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                              {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
  const int w = 64, h = 48, square = 6;
  for (uint32_t format : {kPixelFormat420YpCbCr8BiPlanarFullRange, kPixelFormat420YpCbCr8BiPlanarVideoRange,
                          kPixelFormat32BGRA}) {
    TestPatternFrameSource source;
    for (int index = 0; index < 4; ++index) {
      auto frame = source.nextFrame(format, w, h);
      std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
      // The square moves two pixels right each frame and is centred vertically: sy = 48/2 - 6/2 =
      // 21.
      const int sx = index * 2, sy = h / 2 - square / 2;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint8_t* p = &bgra[static_cast<size_t>(y * w + x) * 4];
          const bool in = x >= sx && x < sx + square && y >= sy && y < sy + square;
          // Bars are w/8 = 8 pixels wide and x*8/w picks the bar, so x = 20 falls in bar 2.
          // Writing BGRA reverses the RGB triple.
          p[0] = in ? 128 : bars[x * 8 / w][2];
          p[1] = in ? 128 : bars[x * 8 / w][1];
          p[2] = in ? 128 : bars[x * 8 / w][0];
          p[3] = 255;
        }
      // The expected frame converts the whole freshly drawn picture, so any difference from the
      // source's cached-picture shortcut shows up here.
      auto want = pixelBufferFromBGRA(bgra.data(), w * 4, w, h, format);
      // A format that reports no planes is still compared as one plane through max(1, planeCount);
      // the two 4:2:0 formats compare both of their planes.
      for (size_t plane = 0; plane < std::max<size_t>(1, want->planeCount()); ++plane) {
        // Rows are compared at the expected buffer's bytesPerRow, so any row padding has to match
        // too.
        const size_t bytes = want->bytesPerRowOfPlane(plane) * static_cast<size_t>(want->heightOfPlane(plane));
        EXPECT_EQ(0, std::memcmp(frame->baseAddressOfPlane(plane), want->baseAddressOfPlane(plane), bytes))
            << "frame " << index << " plane " << plane;
      }
    }
  }
}

// Video and still cameras fed by simulated devices, one frame at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "pix/GLProgram.h"
#include "pix/PixBakedConversion.h"
#include "pix/PixContext.h"
#include "pix/PixFilter.h"
#include "pix/PixSepiaFilter.h"
#include "pix/PixStillCamera.h"
#include "pix/PixVideoCamera.h"
#include "pix/PixView.h"
#include "pix/RecordingTarget.h"
#include "platform/core/Log.h"
#include "platform/core/Semaphore.h"
#include "platform/gl/GlObjectCensus.h"
#include "platform/media/PixelBufferConversion.h"
#include "support/GlTestHarness.h"

using namespace pix;
using plat::CaptureDevice;
using plat::CaptureDevicePosition;

namespace {

// Every frame is one fixed buffer per format, or a solid BGRA colour.
class FixedFrameSource : public plat::FrameSource {
 public:
  std::shared_ptr<plat::PixelBuffer> planar;
  uint8_t bgra[4] = {40, 80, 160, 255};
  std::shared_ptr<plat::PixelBuffer> nextFrame(uint32_t format, int width, int height) override {
    if (planar && format != plat::kPixelFormat32BGRA) return planar;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy(bgra, bgra + 4, pixels.begin() + static_cast<long>(i));
    return plat::pixelBufferFromBGRA(pixels.data(), static_cast<size_t>(width) * 4, width, height, format);
  }
};

std::shared_ptr<CaptureDevice> smallCamera(const char* id, CaptureDevicePosition position,
                                           std::shared_ptr<plat::FrameSource> source) {
  return std::make_shared<CaptureDevice>(
      id, plat::MediaType::Video, position,
      std::vector<plat::CaptureDeviceFormat>{{64, 48, {{1, 30}}}, {128, 96, {{1, 15}}}}, std::move(source));
}

// A target that blocks inside its frame until released: a slow chain.
class SlowTarget : public vxtest::RecordingTarget {
 public:
  plat::Semaphore entered{0};
  plat::Semaphore release{0};
  void newFrameReadyAtTime(const plat::MediaTime& t, int i) override {
    RecordingTarget::newFrameReadyAtTime(t, i);
    entered.signal();
    release.wait();
  }
};

struct CountingDelegate : PixVideoCameraDelegate {
  std::atomic<int> frames{0};
  void willOutputSampleBuffer(const std::shared_ptr<plat::SampleBuffer>&) override { ++frames; }
};

}  // namespace

class PixCameraTest : public vxtest::GlTest {
 protected:
  void SetUp() override {
    source = std::make_shared<FixedFrameSource>();
    CaptureDevice::setDevices({smallCamera("back", CaptureDevicePosition::Back, source),
                               smallCamera("front", CaptureDevicePosition::Front, source)});
  }
  std::shared_ptr<FixedFrameSource> source;

  // A still camera feeding `target`, with frames pumped by hand; `prime`
  // sends one live frame through first.
  std::shared_ptr<PixStillCamera> stillCameraInto(const std::shared_ptr<PixFilter>& target, bool prime) {
    auto camera = PixStillCamera::create();
    if (!camera) return nullptr;
    camera->addTarget(target);
    camera->captureSession()->setDeliversFramesAutomatically(false);
    camera->startCameraCapture();
    if (prime) {
      camera->captureSession()->pumpFrame();
      dispatchSyncOnContextQueue([] {});
    }
    return camera;
  }
};

// NV12 frames in both ranges and both matrices against the conversion
// formula (one colour per frame, so chroma interpolation plays no part).
TEST_F(PixCameraTest, BiPlanarFramesConvertWithTheirRangeAndMatrix) {
  struct Case {
    uint32_t format;
    plat::YCbCrMatrix matrix;
    uint8_t y, cb, cr;
  } cases[] = {
      {plat::kPixelFormat420YpCbCr8BiPlanarFullRange, plat::YCbCrMatrix::ITU_R_709_2, 120, 90, 190},
      {plat::kPixelFormat420YpCbCr8BiPlanarFullRange, plat::YCbCrMatrix::ITU_R_601_4, 200, 140, 100},
      {plat::kPixelFormat420YpCbCr8BiPlanarVideoRange, plat::YCbCrMatrix::ITU_R_709_2, 16, 128, 128},
      {plat::kPixelFormat420YpCbCr8BiPlanarVideoRange, plat::YCbCrMatrix::ITU_R_709_2, 150, 100, 170},
      {plat::kPixelFormat420YpCbCr8BiPlanarVideoRange, plat::YCbCrMatrix::ITU_R_601_4, 235, 128, 128},
  };
  auto camera = PixVideoCamera::create();
  ASSERT_TRUE(camera);
  auto filter = std::make_shared<PixFilter>();
  camera->addTarget(filter);
  for (const auto& c : cases) {
    auto buffer = plat::PixelBuffer::createBiPlanar(c.format, 4, 2);
    buffer->setYCbCrMatrix(c.matrix);
    std::fill(buffer->baseAddressOfPlane(0), buffer->baseAddressOfPlane(0) + 8, c.y);
    buffer->baseAddressOfPlane(1)[0] = buffer->baseAddressOfPlane(1)[2] = c.cb;
    buffer->baseAddressOfPlane(1)[1] = buffer->baseAddressOfPlane(1)[3] = c.cr;
    auto sample = std::make_shared<plat::SampleBuffer>();
    sample->imageBuffer = buffer;
    sample->presentationTime = plat::MediaTime::make(1, 30);
    dispatchSyncOnContextQueue([&] { EXPECT_TRUE(camera->processVideoSampleBuffer(sample)); });
    auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
    ASSERT_TRUE(out);
    const bool full = c.format == plat::kPixelFormat420YpCbCr8BiPlanarFullRange;
    const bool bt601 = c.matrix == plat::YCbCrMatrix::ITU_R_601_4;
    float y = c.y / 255.0f, u = c.cb / 255.0f - 0.5f, v = c.cr / 255.0f - 0.5f;
    float want[4];
    if (full && bt601) {
      want[0] = y + 1.402f * v, want[1] = y - 0.344136f * u - 0.714136f * v, want[2] = y + 1.772f * u;
    } else if (full) {
      want[0] = y + 1.5748f * v, want[1] = y - 0.187324f * u - 0.468124f * v, want[2] = y + 1.8556f * u;
    } else {
      y = 1.164f * (y - 16.0f / 255.0f);
      if (bt601) want[0] = y + 1.596f * v, want[1] = y - 0.392f * u - 0.813f * v, want[2] = y + 2.017f * u;
      else want[0] = y + 1.793f * v, want[1] = y - 0.213f * u - 0.533f * v, want[2] = y + 2.112f * u;
    }
    want[3] = 1.0f;
    EXPECT_TRUE(vxtest::colorNear(*out, 3, 1, want)) << "Y " << int(c.y) << (full ? " full" : " video");
  }
}

TEST_F(PixCameraTest, ConversionFramebufferFollowsEitherDimension) {
  auto camera = PixVideoCamera::create();
  auto filter = std::make_shared<PixFilter>();
  camera->addTarget(filter);
  for (auto size : {std::pair{64, 48}, std::pair{64, 72}, std::pair{32, 72}}) {
    auto sample = std::make_shared<plat::SampleBuffer>();
    sample->imageBuffer =
        plat::PixelBuffer::createBiPlanar(plat::kPixelFormat420YpCbCr8BiPlanarFullRange, size.first, size.second);
    dispatchSyncOnContextQueue([&] { camera->processVideoSampleBuffer(sample); });
    EXPECT_EQ(camera->imageBufferWidth(), size.first);
    EXPECT_EQ(camera->imageBufferHeight(), size.second);
    auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), size.first);
    EXPECT_EQ(out->height(), size.second);
    EXPECT_EQ(vxtest::pixelAt(*out, size.first - 1, size.second - 1) & 0xff, 0xffu);
  }
}

// A frame offered while the previous one is still in the chain is dropped
// at the entry: neither the delegate nor the targets ever see it.
TEST_F(PixCameraTest, FramesAreDroppedWhileTheChainIsBusy) {
  auto camera = PixVideoCamera::create(plat::kCaptureSessionPresetLow);
  auto slow = std::make_shared<SlowTarget>();
  auto delegate = std::make_shared<CountingDelegate>();
  camera->setDelegate(delegate);
  camera->addTarget(slow);
  camera->captureSession()->setDeliversFramesAutomatically(false);
  camera->startCameraCapture();
  ASSERT_TRUE(camera->captureSession()->pumpFrame());
  slow->entered.wait();
  camera->captureSession()->pumpFrame();
  camera->captureSession()->pumpFrame();
  slow->release.signal();
  dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(slow->frames, 1);
  EXPECT_EQ(delegate->frames.load(), 1);
  slow->release.signal();
  camera->captureSession()->pumpFrame();
  dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(slow->frames, 2);
  EXPECT_EQ(slow->size, (PixSize{192, 144}));
  camera->pauseCameraCapture();
  slow->release.signal();
  camera->captureSession()->pumpFrame();
  dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(slow->frames, 2);
  EXPECT_EQ(delegate->frames.load(), 3);  // paused frames reach the delegate, not the chain
  camera->stopCameraCapture();
}

TEST_F(PixCameraTest, RotationFollowsOrientationCameraAndMirroring) {
  auto back = PixVideoCamera::create();
  auto target = std::make_shared<vxtest::RecordingTarget>();
  back->addTarget(target);
  back->setOutputImageOrientation(PixInterfaceOrientationPortrait);
  EXPECT_EQ(target->rotation, PixRotationRight);
  back->setOutputImageOrientation(5);
  EXPECT_EQ(back->outputRotation(), PixRotationRight);
  back->setHorizontallyMirrorRearFacingCamera(true);
  back->setOutputImageOrientation(PixInterfaceOrientationLandscapeLeft);
  EXPECT_EQ(target->rotation, PixRotationFlipHorizontal);

  auto front = PixVideoCamera::create(plat::kCaptureSessionPreset640x480, CaptureDevicePosition::Front);
  front->setHorizontallyMirrorFrontFacingCamera(true);
  front->setOutputImageOrientation(PixInterfaceOrientationPortrait);
  EXPECT_EQ(front->outputRotation(), PixRotationRightFlipVertical);
  front->setOutputImageOrientation(PixInterfaceOrientationPortraitUpsideDown);
  EXPECT_EQ(front->outputRotation(), PixRotationRightFlipHorizontal);
  auto late = std::make_shared<vxtest::RecordingTarget>();
  front->addTarget(late);
  EXPECT_EQ(late->rotation, PixRotationRightFlipHorizontal);
}

TEST_F(PixCameraTest, SwitchingCamerasKeepsTheOldOneWhenTheOtherFails) {
  auto camera = PixVideoCamera::create();
  camera->setOutputImageOrientation(PixInterfaceOrientationPortrait);
  camera->rotateCamera();
  EXPECT_EQ(camera->cameraPosition(), CaptureDevicePosition::Front);
  EXPECT_EQ(camera->inputCamera()->uniqueID(), "front");
  CaptureDevice::devicesWithMediaType(plat::MediaType::Video)[0]->setConnected(false);
  camera->rotateCamera();
  EXPECT_EQ(camera->cameraPosition(), CaptureDevicePosition::Front);
  EXPECT_EQ(camera->inputCamera()->uniqueID(), "front");
  // The session still holds the front camera's input and still films.
  auto inputs = camera->captureSession()->inputs();
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]->device()->uniqueID(), "front");
  auto target = std::make_shared<vxtest::RecordingTarget>();
  camera->addTarget(target);
  camera->captureSession()->setDeliversFramesAutomatically(false);
  camera->startCameraCapture();
  EXPECT_TRUE(camera->captureSession()->pumpFrame());
  dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(target->frames, 1);
  camera->stopCameraCapture();

  CaptureDevice::setDevices({smallCamera("only", CaptureDevicePosition::Back, source)});
  auto lone = PixVideoCamera::create();
  lone->rotateCamera();
  EXPECT_EQ(lone->cameraPosition(), CaptureDevicePosition::Back);
  EXPECT_EQ(PixVideoCamera::create(plat::kCaptureSessionPreset640x480, CaptureDevicePosition::Front), nullptr);
}

TEST_F(PixCameraTest, FrameRateAndBenchmarkAverage) {
  auto camera = PixVideoCamera::create();
  camera->setFrameRate(15);
  EXPECT_EQ(camera->inputCamera()->activeVideoMinFrameDuration(), plat::MediaTime::make(1, 15));
  camera->setFrameRate(60);  // outside every range: unchanged
  EXPECT_EQ(camera->inputCamera()->activeVideoMinFrameDuration(), plat::MediaTime::make(1, 15));
  camera->setFrameRate(0);
  EXPECT_FALSE(camera->inputCamera()->activeVideoMaxFrameDuration().isValid());

  camera->setRunBenchmark(true);
  plat::LogCapture log;
  auto sample = std::make_shared<plat::SampleBuffer>();
  sample->imageBuffer = plat::PixelBuffer::createBiPlanar(plat::kPixelFormat420YpCbCr8BiPlanarFullRange, 8, 8);
  for (int i = 0; i < 5; ++i) dispatchSyncOnContextQueue([&] { camera->processVideoSampleBuffer(sample); });
  EXPECT_EQ(camera->averageFrameDurationDuringCapture(), 0.0f);
  EXPECT_FALSE(log.contains("Average frame time"));
  dispatchSyncOnContextQueue([&] { camera->processVideoSampleBuffer(sample); });
  EXPECT_TRUE(log.contains("Average frame time"));
  EXPECT_GT(camera->averageFrameDurationDuringCapture(), 0.0f);
}

// The photo goes through the chain at the still size; live frames offered
// meanwhile are dropped and cannot take its place.
TEST_F(PixCameraTest, StillCaptureRunsThePhotoThroughTheChain) {
  auto sepia = std::make_shared<PixSepiaFilter>();
  auto camera = stillCameraInto(sepia, true);
  ASSERT_TRUE(camera);
  camera->photoOutput()->holdCaptures(true);
  plat::Semaphore done(0);
  std::shared_ptr<PixImage> photo;
  std::optional<plat::Error> failure;
  camera->capturePhotoAsImageProcessedUpToFilter(
      sepia, [&](const std::shared_ptr<PixImage>& image, const std::optional<plat::Error>& error) {
        photo = image;
        failure = error;
        done.signal();
      });
  camera->captureSession()->pumpFrame();  // live frame while the photo is pending: dropped
  camera->photoOutput()->holdCaptures(false);
  done.wait();
  ASSERT_FALSE(failure);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width(), 128);
  EXPECT_EQ(photo->height(), 96);

  std::string png;
  camera->capturePhotoAsPNGProcessedUpToFilter(sepia, [&](const std::string& data, const std::optional<plat::Error>& e) {
    EXPECT_FALSE(e);
    png = data;
    EXPECT_TRUE(camera->currentCaptureMetadata().has_value());
    done.signal();
  });
  done.wait();
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Cleared once the handler has returned (on the capture queue).
  for (int i = 0; i < 200 && camera->currentCaptureMetadata().has_value(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(camera->currentCaptureMetadata().has_value());
  camera->stopCameraCapture();
}

// Completion handlers run on a concurrent queue. A capture started from inside
// another's handler keeps its metadata while its own handler runs, even after
// the earlier capture has finished and cleared its own.
TEST_F(PixCameraTest, AFinishedCaptureDoesNotClearTheMetadataOfTheNextOne) {
  auto sepia = std::make_shared<PixSepiaFilter>();
  auto camera = stillCameraInto(sepia, true);
  ASSERT_TRUE(camera);
  plat::Semaphore secondRunning(0), firstReturned(0), done(0);
  std::atomic<int> clearedWhileRunning{0};
  camera->capturePhotoAsImageProcessedUpToFilter(
      sepia, [&](const std::shared_ptr<PixImage>&, const std::optional<plat::Error>&) {
        camera->capturePhotoAsImageProcessedUpToFilter(
            sepia, [&](const std::shared_ptr<PixImage>&, const std::optional<plat::Error>& error) {
              EXPECT_FALSE(error);
              secondRunning.signal();
              firstReturned.wait();
              // The first capture clears right after its handler returns.
              for (int i = 0; i < 40; ++i) {
                if (!camera->currentCaptureMetadata()) ++clearedWhileRunning;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
              done.signal();
            });
        secondRunning.wait();
        firstReturned.signal();
      });
  done.wait();
  EXPECT_EQ(clearedWhileRunning.load(), 0);
  camera->stopCameraCapture();
}

// A live frame offered after the photo has gone through the chain but before
// it is read back is dropped: the photo is what the handler gets.
TEST_F(PixCameraTest, LiveFrameArrivingBeforeThePhotoIsReadIsDropped) {
  auto sepia = std::make_shared<PixSepiaFilter>();
  auto camera = stillCameraInto(sepia, false);
  ASSERT_TRUE(camera);
  source->bgra[0] = source->bgra[1] = source->bgra[2] = 0;  // a black photo
  auto live = std::make_shared<plat::SampleBuffer>();
  const std::vector<uint8_t> white(128 * 96 * 4, 255);
  live->imageBuffer = plat::pixelBufferFromBGRA(white.data(), 128 * 4, 128, 96, plat::kPixelFormat32BGRA);
  live->presentationTime = plat::MediaTime::make(2, 30);

  // Offers the live frame from inside the photo's pass through the chain.
  struct Intruder : vxtest::RecordingTarget {
    PixStillCamera* camera = nullptr;
    std::shared_ptr<plat::SampleBuffer> live;
    void newFrameReadyAtTime(const plat::MediaTime& t, int i) override {
      RecordingTarget::newFrameReadyAtTime(t, i);
      if (auto frame = std::exchange(live, nullptr)) camera->captureOutput(nullptr, frame, nullptr);
    }
  };
  auto intruder = std::make_shared<Intruder>();
  intruder->camera = camera.get();
  intruder->live = live;
  sepia->addTarget(intruder);

  plat::Semaphore done(0);
  std::shared_ptr<PixImage> photo;
  camera->capturePhotoAsImageProcessedUpToFilter(
      sepia, [&](const std::shared_ptr<PixImage>& image, const std::optional<plat::Error>&) {
        photo = image;
        done.signal();
      });
  done.wait();
  dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(intruder->live, nullptr);  // the live frame was offered
  ASSERT_TRUE(photo);
  const float black[4] = {0, 0, 0, 1};
  EXPECT_TRUE(vxtest::colorNear(*photo, 5, 5, black));
  camera->stopCameraCapture();
}

TEST_F(PixCameraTest, StillCaptureErrors) {
  auto camera = PixStillCamera::create();
  auto filter = std::make_shared<PixFilter>();
  camera->addTarget(filter);
  camera->startCameraCapture();
  // Another request is still capturing: busy at once.
  camera->photoOutput()->holdCaptures(true);
  plat::Semaphore done(0);
  camera->photoOutput()->captureStillImageAsynchronously(
      nullptr, [&](const std::shared_ptr<plat::SampleBuffer>&, const std::optional<plat::Error>&) { done.signal(); });
  std::optional<plat::Error> busy;
  camera->capturePhotoAsImageProcessedUpToFilter(filter, [&](const std::shared_ptr<PixImage>& image,
                                                             const std::optional<plat::Error>& error) {
    EXPECT_EQ(image, nullptr);
    busy = error;
  });
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->domain(), "AVFoundationErrorDomain");
  EXPECT_EQ(busy->code(), -11830);
  camera->photoOutput()->holdCaptures(false);
  done.wait();

  // A photo the chain does not take (capture paused) is an error, not a
  // success carrying an older picture.
  camera->pauseCameraCapture();
  std::optional<plat::Error> dropped;
  camera->capturePhotoAsJPEGProcessedUpToFilter(filter, [&](const std::string& data, const std::optional<plat::Error>& e) {
    EXPECT_TRUE(data.empty());
    dropped = e;
    done.signal();
  });
  done.wait();
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->code(), PixStillCameraErrorPhotoDropped);
  camera->resumeCameraCapture();

  camera->photoOutput()->failNextCapture(plat::Error("AVFoundationErrorDomain", -11800));
  std::optional<plat::Error> platformError;
  camera->capturePhotoAsImageProcessedUpToFilter(filter, [&](const std::shared_ptr<PixImage>&,
                                                             const std::optional<plat::Error>& e) {
    platformError = e;
    done.signal();
  });
  done.wait();
  ASSERT_TRUE(platformError);
  EXPECT_EQ(platformError->code(), -11800);
  camera->stopCameraCapture();
}

// A bi-planar photo cannot be redrawn smaller: one wider than the largest
// texture is refused rather than sent through the chain.
TEST_F(PixCameraTest, OversizedBiPlanarPhotoIsTooLarge) {
  auto filter = std::make_shared<PixFilter>();
  auto camera = stillCameraInto(filter, false);
  ASSERT_TRUE(camera);
  ASSERT_EQ(camera->photoOutput()->outputPixelFormat(), plat::kPixelFormat420YpCbCr8BiPlanarFullRange);
  const int wide = PixContext::maximumTextureSizeForThisDevice() + 2;
  source->planar = plat::PixelBuffer::createBiPlanar(plat::kPixelFormat420YpCbCr8BiPlanarFullRange, wide, 2);
  plat::Semaphore done(0);
  std::optional<plat::Error> failure;
  std::shared_ptr<PixImage> photo;
  camera->capturePhotoAsImageProcessedUpToFilter(
      filter, [&](const std::shared_ptr<PixImage>& image, const std::optional<plat::Error>& error) {
        photo = image;
        failure = error;
        done.signal();
      });
  ASSERT_TRUE(done.wait(20));
  EXPECT_EQ(photo, nullptr);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->domain(), kPixStillCameraErrorDomain);
  EXPECT_EQ(failure->code(), PixStillCameraErrorPhotoTooLarge);
  // The frame semaphore came back: live frames flow again.
  source->planar.reset();
  auto target = std::make_shared<vxtest::RecordingTarget>();
  camera->addTarget(target);
  EXPECT_TRUE(camera->captureSession()->pumpFrame());
  dispatchSyncOnContextQueue([] {});
  EXPECT_EQ(target->frames, 1);
  camera->stopCameraCapture();
}

TEST_F(PixCameraTest, OversizedBgraPhotosAreRedrawnSmaller) {
  auto photo = plat::PixelBuffer::createBGRA(3264, 2448);
  for (size_t i = 0; i < photo->bytesPerRow() * 2448; i += 4) {
    photo->baseAddress()[i] = 10;
    photo->baseAddress()[i + 1] = 20;
    photo->baseAddress()[i + 2] = 30;
    photo->baseAddress()[i + 3] = 255;
  }
  PixSize fitted = PixContext::sizeThatFits({3264, 2448}, 2048);
  auto sample = PixStillCamera::downscalePixelBufferToSampleBuffer(*photo, static_cast<int>(fitted.width),
                                                                   static_cast<int>(fitted.height));
  EXPECT_EQ(sample->imageBuffer->width(), 2048);
  EXPECT_EQ(sample->imageBuffer->height(), 1536);
  EXPECT_EQ(sample->presentationTime, plat::MediaTime::make(1, 30));
  EXPECT_EQ(sample->imageBuffer->baseAddress()[2], 30);
}

namespace {

// An 8 x 6 frame converted from an RGB picture whose every pixel differs, as
// a camera delivers it (colours inside the RGB cube).
std::shared_ptr<plat::PixelBuffer> cameraTestGradientFrame(uint32_t format) {
  std::vector<uint8_t> bgra(8 * 6 * 4);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = &bgra[static_cast<size_t>(y * 8 + x) * 4];
      p[0] = static_cast<uint8_t>(20 + x * 30);
      p[1] = static_cast<uint8_t>(30 + y * 40);
      p[2] = static_cast<uint8_t>(230 - x * 25 - y * 8);
      p[3] = 255;
    }
  return plat::pixelBufferFromBGRA(bgra.data(), 8 * 4, 8, 6, format, plat::YCbCrMatrix::ITU_R_601_4);
}

}  // namespace

// A sepia filter right after the camera is folded into the conversion pass.
// Its output, what it hands on and a view of it match the pass-by-pass chain
// (conversion, then the filter) within 2/255 in every rotation, both ranges
// and at full and partial intensity.
TEST_F(PixCameraTest, FoldedColourMatrixMatchesThePassByPassChain) {
  std::vector<bool> seen(8, false);
  for (uint32_t format : {plat::kPixelFormat420YpCbCr8BiPlanarFullRange, plat::kPixelFormat420YpCbCr8BiPlanarVideoRange})
    for (auto position : {CaptureDevicePosition::Back, CaptureDevicePosition::Front})
      for (int orientation = 1; orientation <= 4; ++orientation)
        for (bool mirrored : {false, true}) {
          const float intensity = mirrored ? 0.6f : 1.0f;
          auto folded = PixVideoCamera::create(plat::kCaptureSessionPreset640x480, position);
          auto reference = PixVideoCamera::create(plat::kCaptureSessionPreset640x480, position);
          ASSERT_TRUE(folded && reference);
          auto sepia = std::make_shared<PixSepiaFilter>();
          auto after = std::make_shared<PixFilter>();
          sepia->setIntensity(intensity);
          folded->addTarget(sepia);
          sepia->addTarget(after);
          auto turn = std::make_shared<PixFilter>();
          auto referenceSepia = std::make_shared<PixSepiaFilter>();
          referenceSepia->setIntensity(intensity);
          reference->addTarget(turn);
          turn->addTarget(referenceSepia);
          for (auto* camera : {folded.get(), reference.get()}) {
            camera->setHorizontallyMirrorFrontFacingCamera(mirrored);
            camera->setHorizontallyMirrorRearFacingCamera(mirrored);
            camera->setOutputImageOrientation(orientation);
          }
          const PixRotationMode mode = folded->outputRotation();
          seen[static_cast<size_t>(mode)] = true;
          auto view = std::make_shared<PixView>(isQuarterTurn(mode) ? PixSize{6, 8} : PixSize{8, 6});
          sepia->addTarget(view);
          auto sample = std::make_shared<plat::SampleBuffer>();
          sample->imageBuffer = cameraTestGradientFrame(format);
          sample->presentationTime = plat::MediaTime::make(1, 30);
          bool wasFolded = false;
          dispatchSyncOnContextQueue([&] {
            folded->processVideoSampleBuffer(sample);
            reference->processVideoSampleBuffer(sample);
            wasFolded = sepia->foldedIntoSource();
          });
          EXPECT_TRUE(wasFolded);
          auto want = referenceSepia->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
          std::shared_ptr<PixImage> outputs[] = {
              sepia->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up),
              after->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up),
              view->currentFrame()};
          ASSERT_TRUE(want);
          for (const auto& got : outputs) {
            ASSERT_TRUE(got);
            ASSERT_EQ(got->width(), want->width()) << "rotation " << mode;
            ASSERT_EQ(got->height(), want->height()) << "rotation " << mode;
            EXPECT_LE(vxtest::maxDifference(*got, *want), 2) << "rotation " << mode << " format " << format;
          }
        }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 8);
}

// No fold when the camera feeds another target too, or the filter renders
// at a forced size; a filter once folded draws again when the fold ends.
TEST_F(PixCameraTest, FoldingStopsWhenTheChainNoLongerAllowsIt) {
  auto camera = PixVideoCamera::create();
  auto sepia = std::make_shared<PixSepiaFilter>();
  camera->addTarget(sepia);
  auto sample = std::make_shared<plat::SampleBuffer>();
  sample->imageBuffer = cameraTestGradientFrame(plat::kPixelFormat420YpCbCr8BiPlanarFullRange);
  auto run = [&] {
    bool folded = false;
    dispatchSyncOnContextQueue([&] {
      camera->processVideoSampleBuffer(sample);
      folded = sepia->foldedIntoSource();
    });
    return folded;
  };
  EXPECT_TRUE(run());
  auto foldedOutput = sepia->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  auto plain = std::make_shared<PixFilter>();
  camera->addTarget(plain);
  EXPECT_FALSE(run());
  auto drawnOutput = sepia->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  auto conversion = plain->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
  ASSERT_TRUE(foldedOutput && drawnOutput && conversion);
  EXPECT_LE(vxtest::maxDifference(*foldedOutput, *drawnOutput), 2);
  EXPECT_GT(vxtest::maxDifference(*conversion, *drawnOutput), 10);  // the other target sees no sepia
  camera->removeTarget(plain);
  EXPECT_TRUE(run());
  sepia->forceProcessingAtSize({4, 3});
  EXPECT_FALSE(run());
}

// Once running, frames of either format make no GL objects and no texture
// storage: the planes and the BGRA texture are refilled in place.
TEST_F(PixCameraTest, SteadyFramesMakeNoObjectsAndNoStorage) {
  auto camera = PixVideoCamera::create();
  auto sepia = std::make_shared<PixSepiaFilter>();
  auto view = std::make_shared<PixView>(PixSize{8, 6});
  camera->addTarget(sepia);
  sepia->addTarget(view);
  std::vector<uint8_t> bgra(8 * 6 * 4, 90);
  auto planar = std::make_shared<plat::SampleBuffer>();
  planar->imageBuffer = cameraTestGradientFrame(plat::kPixelFormat420YpCbCr8BiPlanarFullRange);
  auto packed = std::make_shared<plat::SampleBuffer>();
  packed->imageBuffer = plat::pixelBufferFromBGRA(bgra.data(), 8 * 4, 8, 6, plat::kPixelFormat32BGRA);
  for (const auto& sample : {planar, packed}) {
    plat::GlObjectCensus before, after;
    dispatchSyncOnContextQueue([&] {
      camera->processVideoSampleBuffer(sample);
      before = plat::GlObjectCensus::take();
      for (int i = 0; i < 3; ++i) camera->processVideoSampleBuffer(sample);
      after = plat::GlObjectCensus::take();
    });
    EXPECT_EQ(after.total(), before.total());
    EXPECT_EQ(after.textureStorageAllocations, before.textureStorageAllocations)
        << (sample == planar ? "NV12" : "BGRA");
  }
}

// Frames whose every luma and chroma sample differs, in both ranges and both
// matrices, against the conversion worked out here: chroma interpolated
// bilinearly between the samples of the half-size plane (edges clamped),
// then the frame's matrix. The first frame draws with the program that has
// its matrix baked in, the three after it (new matrices within a few frames)
// with the one reading the matrix from uniforms, so both are held to the
// formula. The GPU keeps interpolated chroma to 8 bits and
// the blue and red columns near 2 double that step, so 3/255 is allowed.
TEST_F(PixCameraTest, VaryingFramesConvertAsTheFormulaWithInterpolatedChroma) {
  struct Case {
    uint32_t format;
    plat::YCbCrMatrix matrix;
    float columns[9];  // Y, Cb and Cr columns, as the conversion takes them
  } cases[] = {
      {plat::kPixelFormat420YpCbCr8BiPlanarFullRange, plat::YCbCrMatrix::ITU_R_601_4,
       {1, 1, 1, 0, -0.344136f, 1.772f, 1.402f, -0.714136f, 0}},
      {plat::kPixelFormat420YpCbCr8BiPlanarFullRange, plat::YCbCrMatrix::ITU_R_709_2,
       {1, 1, 1, 0, -0.187324f, 1.8556f, 1.5748f, -0.468124f, 0}},
      {plat::kPixelFormat420YpCbCr8BiPlanarVideoRange, plat::YCbCrMatrix::ITU_R_601_4,
       {1.164f, 1.164f, 1.164f, 0, -0.392f, 2.017f, 1.596f, -0.813f, 0}},
      {plat::kPixelFormat420YpCbCr8BiPlanarVideoRange, plat::YCbCrMatrix::ITU_R_709_2,
       {1.164f, 1.164f, 1.164f, 0, -0.213f, 2.112f, 1.793f, -0.533f, 0}},
  };
  constexpr int kWidth = 16, kHeight = 12;
  auto camera = PixVideoCamera::create();
  ASSERT_TRUE(camera);
  auto filter = std::make_shared<PixFilter>();
  camera->addTarget(filter);
  uint32_t seed = 12345;
  auto next = [&seed](int low, int high) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(low + static_cast<int>((seed >> 16) % static_cast<uint32_t>(high - low + 1)));
  };
  for (const auto& c : cases) {
    const bool full = c.format == plat::kPixelFormat420YpCbCr8BiPlanarFullRange;
    auto buffer = plat::PixelBuffer::createBiPlanar(c.format, kWidth, kHeight);
    buffer->setYCbCrMatrix(c.matrix);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) buffer->baseAddressOfPlane(0)[y * buffer->bytesPerRowOfPlane(0) + x] = next(16, 235);
    for (int y = 0; y < kHeight / 2; ++y)
      for (int x = 0; x < kWidth; ++x) buffer->baseAddressOfPlane(1)[y * buffer->bytesPerRowOfPlane(1) + x] = next(40, 216);
    auto chroma = [&](int cx, int cy, int channel) {
      cx = std::clamp(cx, 0, kWidth / 2 - 1);
      cy = std::clamp(cy, 0, kHeight / 2 - 1);
      return buffer->baseAddressOfPlane(1)[cy * buffer->bytesPerRowOfPlane(1) + cx * 2 + channel] / 255.0f;
    };
    auto sample = std::make_shared<plat::SampleBuffer>();
    sample->imageBuffer = buffer;
    sample->presentationTime = plat::MediaTime::make(1, 30);
    dispatchSyncOnContextQueue([&] { EXPECT_TRUE(camera->processVideoSampleBuffer(sample)); });
    auto out = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation::Up);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width(), kWidth);
    // Output row r is frame row r: the frame's first row is the picture's top.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // The chroma plane's texel centres sit between luma pixels: a luma
        // pixel lies a quarter texel from the nearer chroma sample.
        const float u = x / 2.0f - 0.25f, v = y / 2.0f - 0.25f;
        const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
        const float fu = u - static_cast<float>(u0), fv = v - static_cast<float>(v0);
        float yuv[3];
        yuv[0] = buffer->baseAddressOfPlane(0)[y * buffer->bytesPerRowOfPlane(0) + x] / 255.0f -
                 (full ? 0.0f : 16.0f / 255.0f);
        for (int channel = 0; channel < 2; ++channel)
          yuv[1 + channel] = (1 - fv) * ((1 - fu) * chroma(u0, v0, channel) + fu * chroma(u0 + 1, v0, channel)) +
                             fv * ((1 - fu) * chroma(u0, v0 + 1, channel) + fu * chroma(u0 + 1, v0 + 1, channel)) -
                             0.5f;
        float want[4] = {0, 0, 0, 1};
        for (int row = 0; row < 3; ++row)
          for (int k = 0; k < 3; ++k) want[row] += c.columns[k * 3 + row] * yuv[k];
        ASSERT_TRUE(vxtest::colorNear(*out, x, y, want, 3)) << (full ? "full" : "video") << " range";
      }
  }
}

// A program is baked for the first matrix at once; a different matrix within
// the next frames gets none (the uniform program draws), and is baked once
// enough frames have passed; the same matrix keeps its program.
TEST_F(PixCameraTest, BakedConversionIsMadeAtMostOnceEveryFewFrames) {
  const std::array<GLfloat, 9> first = {1, 1, 1, 0, -0.187324f, 1.8556f, 1.5748f, -0.468124f, 0};
  const std::array<GLfloat, 9> second = {1, 1, 1, 0, -0.344136f, 1.772f, 1.402f, -0.714136f, 0};
  const std::array<GLfloat, 3> offset = {-0.787f, 0.328f, -0.928f};
  dispatchSyncOnContextQueue([&] {
    PixBakedConversion baked;
    GLProgram* program = baked.programFor(first, offset);
    ASSERT_TRUE(program);
    for (unsigned frame = 1; frame < PixBakedConversion::kFramesBetweenBakes; ++frame) {
      const bool changed = frame % 2 == 1;
      EXPECT_EQ(baked.programFor(changed ? second : first, offset), changed ? nullptr : program)
          << "frame " << frame;
    }
    GLProgram* settled = baked.programFor(second, offset);
    EXPECT_TRUE(settled);
    EXPECT_NE(settled, program);
    EXPECT_EQ(baked.programFor(second, offset), settled);
    EXPECT_EQ(baked.programFor(second, {0, 0, 0}), nullptr);  // the offset is part of the program
  });
}

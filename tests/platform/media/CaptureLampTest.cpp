/*
 * Tests the flash and torch of simulated cameras built by lampCamera with a test-pattern frame
 * source, and two session-level behaviours. Mode changes are made between lockForConfiguration and
 * unlockForConfiguration. The camera records each lamp change it applies in lampLog, which lets a
 * test check the order of changes. The last test checks that a session posts its did-start
 * notification only once however often startRunning is called, and that the video authorisation
 * status can be set and read back.
 */
#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/TestPatternFrameSource.h"

namespace {

std::shared_ptr<plat::CaptureDevice> lampCamera(plat::CaptureDevicePosition position) {
  return plat::CaptureDevice::makeCamera("lamp-cam", position, std::make_shared<plat::TestPatternFrameSource>());
}

TEST(CaptureLampTest, BackCameraCyclesFlashAndTorchUnderTheLock) {
  auto camera = lampCamera(plat::CaptureDevicePosition::Back);
  ASSERT_TRUE(camera->hasFlash());
  ASSERT_TRUE(camera->hasTorch());
  // lockForConfiguration is given a null error pointer here; the ASSERT only needs its boolean
  // result.
  ASSERT_TRUE(camera->lockForConfiguration(nullptr));
  camera->setFlashMode(plat::CaptureFlashMode::On);
  camera->setFlashMode(plat::CaptureFlashMode::Auto);
  camera->setTorchMode(plat::CaptureTorchMode::On);
  camera->setFlashMode(plat::CaptureFlashMode::Off);
  camera->setTorchMode(plat::CaptureTorchMode::Off);
  camera->unlockForConfiguration();
  EXPECT_EQ(camera->flashMode(), plat::CaptureFlashMode::Off);
  EXPECT_EQ(camera->torchMode(), plat::CaptureTorchMode::Off);
  // The log holds one entry for each applied change, in call order, with flash and torch changes
  // interleaved as they were made.
  EXPECT_EQ(camera->lampLog(),
            (std::vector<std::string>{"flash on", "flash auto", "torch on", "flash off", "torch off"}));
}

TEST(CaptureLampTest, FrontCameraHasNoLampAndStaysOff) {
  auto camera = lampCamera(plat::CaptureDevicePosition::Front);
  EXPECT_FALSE(camera->hasFlash());
  EXPECT_FALSE(camera->hasTorch());
  ASSERT_TRUE(camera->lockForConfiguration(nullptr));
  // Requests on a camera without a lamp do not abort, but they change neither the mode nor the
  // log.
  camera->setFlashMode(plat::CaptureFlashMode::On);
  camera->setTorchMode(plat::CaptureTorchMode::On);
  camera->unlockForConfiguration();
  EXPECT_EQ(camera->flashMode(), plat::CaptureFlashMode::Off);
  EXPECT_EQ(camera->torchMode(), plat::CaptureTorchMode::Off);
  EXPECT_TRUE(camera->lampLog().empty());
}

TEST(CaptureLampDeathTest, ChangingTheLampWithoutTheLockIsAContractBreach) {
  auto camera = lampCamera(plat::CaptureDevicePosition::Back);
  // Unlike the ignored requests above, an unlocked request aborts, even on a camera that has a
  // torch.
  EXPECT_DEATH(camera->setTorchMode(plat::CaptureTorchMode::On), "configuration lock not held");
}

TEST(CaptureLampTest, SessionPostsItsStartOnceAndAuthorisationCanBeDenied) {
  plat::CaptureSession session;
  // Automatic delivery is off, so startRunning does not start delivering frames by itself in this
  // test.
  session.setDeliversFramesAutomatically(false);
  int started = 0;
  plat::ObserverHandle observer(plat::NotificationCenter::defaultCenter(),
                                plat::NotificationCenter::defaultCenter().addObserver(
                                    plat::kCaptureSessionDidStartRunningNotification, &session,
                                    [&](const plat::Notification&) { ++started; }));
  session.startRunning();
  // A second call on a session that is already running posts nothing, so the count stays at one.
  session.startRunning();
  EXPECT_EQ(started, 1);
  session.stopRunning();

  EXPECT_EQ(plat::CaptureDevice::authorizationStatusForMediaType(plat::MediaType::Video),
            plat::CaptureAuthorizationStatus::Authorized);
  plat::CaptureDevice::setAuthorizationStatus(plat::MediaType::Video, plat::CaptureAuthorizationStatus::Denied);
  EXPECT_EQ(plat::CaptureDevice::authorizationStatusForMediaType(plat::MediaType::Video),
            plat::CaptureAuthorizationStatus::Denied);
  // The status is set through a static call and stays that way for the whole process, so it is put
  // back for later tests.
  plat::CaptureDevice::setAuthorizationStatus(plat::MediaType::Video, plat::CaptureAuthorizationStatus::Authorized);
}

}  // namespace

#include <gtest/gtest.h>

#include "camera/VXCameraFlash.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureSession.h"

namespace camera_flash_test {

using camera::VXCameraFlash;
using camera::VXFlashMode;
using plat::CaptureFlashMode;
using plat::CaptureTorchMode;

std::shared_ptr<plat::CaptureDevice> device(const char* id, bool flash, bool torch,
                                            plat::MediaType type = plat::MediaType::Video) {
  auto d = std::make_shared<plat::CaptureDevice>(id, type, plat::CaptureDevicePosition::Back);
  d->setHasFlash(flash);
  d->setHasTorch(torch);
  return d;
}

// Each row starts from the torch lit and the flash on, so a row shows what
// a request turns off as well as what it turns on.
TEST(VXCameraFlashTest, RequestsSetFlashAndTorchOnTheFirstDeviceThatHasEither) {
  const struct {
    VXFlashMode mode, prev;
    CaptureFlashMode flash;
    CaptureTorchMode torch;
  } cases[] = {
      {VXFlashMode::Off, VXFlashMode::Torch, CaptureFlashMode::Off, CaptureTorchMode::Off},
      {VXFlashMode::On, VXFlashMode::Off, CaptureFlashMode::On, CaptureTorchMode::On},
      {VXFlashMode::Auto, VXFlashMode::On, CaptureFlashMode::Auto, CaptureTorchMode::On},
      {VXFlashMode::Torch, VXFlashMode::Auto, CaptureFlashMode::Off, CaptureTorchMode::On},
      // Leaving torch mode only puts a lit torch out.
      {VXFlashMode::LeaveTorch, VXFlashMode::Torch, CaptureFlashMode::On, CaptureTorchMode::Off},
      {VXFlashMode::LeaveTorch, VXFlashMode::Auto, CaptureFlashMode::On, CaptureTorchMode::On},
  };
  for (const auto& c : cases) {
    // A session holds one input per media type: the microphone comes first.
    auto plain = device("plain", false, false, plat::MediaType::Audio);
    auto lit = device("lit", true, true);
    plat::CaptureSession session;
    session.addInput(plat::CaptureDeviceInput::create(plain));
    session.addInput(plat::CaptureDeviceInput::create(lit));
    ASSERT_TRUE(lit->lockForConfiguration(nullptr));
    lit->setTorchMode(CaptureTorchMode::On);
    lit->setFlashMode(CaptureFlashMode::On);
    lit->unlockForConfiguration();

    VXCameraFlash::switchFlashMode(session, c.mode, c.prev);
    const int row = static_cast<int>(&c - cases);
    EXPECT_EQ(lit->flashMode(), c.flash) << "row " << row;
    EXPECT_EQ(lit->torchMode(), c.torch) << "row " << row;
    ASSERT_EQ(session.inputs().size(), 2u);
  }
}

TEST(VXCameraFlashTest, FlashOnlyDevicesAndEmptySessionsIgnoreTheTorch) {
  auto flashOnly = device("flash", true, false);
  plat::CaptureSession session;
  session.addInput(plat::CaptureDeviceInput::create(flashOnly));
  VXCameraFlash::switchFlashMode(session, VXFlashMode::Torch, VXFlashMode::Auto);
  EXPECT_EQ(flashOnly->flashMode(), CaptureFlashMode::Off);
  EXPECT_EQ(flashOnly->torchMode(), CaptureTorchMode::Off);

  plat::CaptureSession empty;
  VXCameraFlash::switchFlashMode(empty, VXFlashMode::On, VXFlashMode::Torch);  // nothing to set, no failure
}

}  // namespace camera_flash_test

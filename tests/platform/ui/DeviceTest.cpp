/*
 * Tests how Device reports orientation changes through the default NotificationCenter. A report is
 * expected only while begin calls outnumber end calls, only for a real change, and only on a later
 * main-loop pass. SetUp installs a fresh Device as the current one and keeps the previous one for
 * TearDown to restore. It also registers an observer for that device, which records the
 * orientation at delivery and whether delivery ran on the main loop's thread.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "support/TestEnvironment.h"

namespace device_test {

using plat::DeviceOrientation;

class DeviceTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    // setCurrent returns the device it replaced, which TearDown puts back for later tests.
    previous = plat::Device::setCurrent(device);
    observer = plat::ObserverHandle(
        plat::NotificationCenter::defaultCenter(),
        plat::NotificationCenter::defaultCenter().addObserver(
            plat::kDeviceOrientationDidChangeNotification, device.get(), [this](const plat::Notification&) {
              seen.push_back(device->orientation());
              onMainLoop.push_back(loop().isCurrentThread());
            }));
  }
  void TearDown() override { plat::Device::setCurrent(previous); }

  // Each test gets its own Device, which starts in Portrait.
  std::shared_ptr<plat::Device> device = std::make_shared<plat::Device>();
  std::shared_ptr<plat::Device> previous;
  plat::ObserverHandle observer;
  std::vector<DeviceOrientation> seen;
  std::vector<bool> onMainLoop;
};

TEST_F(DeviceTest, ChangesAreReportedOnTheMainLoopOnlyWhileSomeoneAsks) {
  EXPECT_EQ(&plat::Device::current(), device.get());
  EXPECT_EQ(device->orientation(), DeviceOrientation::Portrait);
  device->setOrientation(DeviceOrientation::LandscapeLeft);
  loop().advance(0);
  EXPECT_TRUE(seen.empty()) << "nobody asked for notifications";

  device->beginGeneratingDeviceOrientationNotifications();
  // Begun twice, so a single end below still leaves generation on.
  device->beginGeneratingDeviceOrientationNotifications();
  device->setOrientation(DeviceOrientation::LandscapeRight);
  EXPECT_TRUE(seen.empty()) << "posted, not called in place";
  loop().advance(0);
  device->setOrientation(DeviceOrientation::LandscapeRight);  // no change, no report
  loop().advance(0);
  EXPECT_EQ(seen, std::vector<DeviceOrientation>{DeviceOrientation::LandscapeRight});

  device->endGeneratingDeviceOrientationNotifications();
  EXPECT_TRUE(device->isGeneratingDeviceOrientationNotifications()) << "calls nest";
  device->setOrientation(DeviceOrientation::Portrait);
  loop().advance(0);
  // This second end balances the two begins.
  device->endGeneratingDeviceOrientationNotifications();
  device->endGeneratingDeviceOrientationNotifications();  // an extra end is harmless
  EXPECT_FALSE(device->isGeneratingDeviceOrientationNotifications());
  device->setOrientation(DeviceOrientation::FaceUp);
  loop().advance(0);
  // Portrait was reported while one begin was still outstanding. FaceUp came after generation
  // stopped, so it was never reported.
  EXPECT_EQ(seen, (std::vector<DeviceOrientation>{DeviceOrientation::LandscapeRight, DeviceOrientation::Portrait}));
}

TEST_F(DeviceTest, ATurnFromAnotherThreadIsHeardOnTheMainThread) {
  device->beginGeneratingDeviceOrientationNotifications();
  // The thread is joined before advance(0), so the change is queued and then delivered on the main
  // loop's own pass and thread.
  std::thread([this] { device->setOrientation(DeviceOrientation::PortraitUpsideDown); }).join();
  loop().advance(0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(onMainLoop[0]);
  device->endGeneratingDeviceOrientationNotifications();
}

}  // namespace device_test

/*
 * Tests the focus and exposure settings of simulated cameras and the adjustingFocus reports they
 * send to observers. The fixture makes a back camera with no frame source. SetUp registers an
 * observer that records each reported value, and TearDown removes it. configure wraps a change in
 * lockForConfiguration and unlockForConfiguration, because setters abort without the lock. Reports
 * are delivered through the test's main loop, so tests advance loop() by set amounts of time to
 * see a scan start and settle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/media/CaptureDevice.h"
#include "support/TestEnvironment.h"

namespace capture_device_focus_test {

using plat::CaptureDevice;
using plat::CaptureDevicePosition;
using plat::CaptureExposureMode;
using plat::CaptureFocusMode;

class CaptureDeviceFocusTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    // The observer checks that each report names adjustingFocus and appends its boolean, so
    // reports holds the true and false transitions in the order they were delivered.
    token = camera->addObserver(plat::kCaptureDeviceAdjustingFocusKey,
                                [this](const std::string& key, const plat::Value& value) {
                                  EXPECT_EQ(key, "adjustingFocus");
                                  reports.push_back(value.asBool());
                                });
  }
  // Removing by token keeps the callback, which captures this, from being called after the fixture
  // is gone.
  void TearDown() override { camera->removeObserver(token); }
  // If the lock cannot be taken, the ASSERT returns from configure before change runs, so no
  // setter is called here without the lock.
  void configure(const std::function<void(CaptureDevice&)>& change) {
    plat::Error error;
    ASSERT_TRUE(camera->lockForConfiguration(&error));
    change(*camera);
    camera->unlockForConfiguration();
  }

  // Default member initialisers run before SetUp, so the camera exists when the observer is added.
  std::shared_ptr<CaptureDevice> camera = CaptureDevice::makeCamera("back", CaptureDevicePosition::Back, nullptr);
  plat::NotificationCenter::Token token = 0;
  std::vector<bool> reports;
};

TEST_F(CaptureDeviceFocusTest, BackCameraStartsContinuousAtTheCentreAndKeepsWhatItIsGiven) {
  EXPECT_TRUE(camera->isFocusPointOfInterestSupported());
  EXPECT_TRUE(camera->isExposurePointOfInterestSupported());
  EXPECT_EQ(camera->focusPointOfInterest(), (plat::Point{0.5, 0.5}));
  EXPECT_EQ(camera->focusMode(), CaptureFocusMode::ContinuousAutoFocus);
  EXPECT_EQ(camera->exposureMode(), CaptureExposureMode::ContinuousAutoExposure);
  configure([](CaptureDevice& c) {
    c.setFocusPointOfInterest({0.25, 0.75});
    c.setExposurePointOfInterest({0.3, 0.6});
    c.setExposureMode(CaptureExposureMode::AutoExpose);
  });
  EXPECT_EQ(camera->focusPointOfInterest(), (plat::Point{0.25, 0.75}));
  EXPECT_EQ(camera->exposurePointOfInterest(), (plat::Point{0.3, 0.6}));
  EXPECT_EQ(camera->exposureMode(), CaptureExposureMode::AutoExpose);
}

TEST_F(CaptureDeviceFocusTest, FrontCameraHasAFixedFocusButMeteredExposure) {
  auto front = CaptureDevice::makeCamera("front", CaptureDevicePosition::Front, nullptr);
  EXPECT_FALSE(front->isFocusPointOfInterestSupported());
  EXPECT_FALSE(front->isFocusModeSupported(CaptureFocusMode::AutoFocus));
  EXPECT_FALSE(front->isFocusModeSupported(CaptureFocusMode::ContinuousAutoFocus));
  EXPECT_EQ(front->focusMode(), CaptureFocusMode::Locked);
  EXPECT_TRUE(front->isExposurePointOfInterestSupported());
  EXPECT_TRUE(front->isExposureModeSupported(CaptureExposureMode::ContinuousAutoExposure));
}

TEST_F(CaptureDeviceFocusTest, AnAutoFocusScanIsReportedOnTheMainLoopAndSettles) {
  // With a 0.3 second settle time, a scan started at time 0 ends between 0.29 and 0.31: it is
  // still adjusting after advance(0.29) and done after a further 0.02.
  camera->setFocusSettleTime(0.3);
  configure([](CaptureDevice& c) { c.setFocusMode(CaptureFocusMode::AutoFocus); });
  EXPECT_TRUE(reports.empty()) << "reports wait for the main loop";
  // advance(0) runs work already posted without moving time on, which delivers the start report.
  loop().advance(0);
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_TRUE(camera->isAdjustingFocus());
  loop().advance(0.29);
  EXPECT_TRUE(camera->isAdjustingFocus());
  loop().advance(0.02);
  EXPECT_FALSE(camera->isAdjustingFocus());
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(CaptureDeviceFocusTest, ANewScanDuringOneExtendsItWithoutASecondStartReport) {
  configure([](CaptureDevice& c) { c.setFocusMode(CaptureFocusMode::AutoFocus); });
  loop().advance(0.2);
  // This second scan starts while the first is running. It pushes the end back instead of sending
  // another true, so focus is still adjusting at 0.4 and the single false has arrived by 0.6.
  configure([](CaptureDevice& c) { c.setFocusMode(CaptureFocusMode::AutoFocus); });
  loop().advance(0.2);
  EXPECT_TRUE(camera->isAdjustingFocus()) << "the first scan's end is overtaken by the second";
  loop().advance(0.2);
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(CaptureDeviceFocusTest, OnlyScanningModesAdjustTheFocus) {
  // Continuous is the default: asking for it again, or locking, scans nothing.
  configure([](CaptureDevice& c) { c.setFocusMode(CaptureFocusMode::ContinuousAutoFocus); });
  configure([](CaptureDevice& c) { c.setFocusMode(CaptureFocusMode::Locked); });
  loop().advance(1);
  EXPECT_TRUE(reports.empty());
  // Going from Locked back to continuous does scan, giving one start report and one end report
  // within the second.
  configure([](CaptureDevice& c) { c.setFocusMode(CaptureFocusMode::ContinuousAutoFocus); });
  loop().advance(1);
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(CaptureDeviceFocusTest, ARemovedObserverHearsNothingAndAGoneCameraReportsNothing) {
  // The fixture's token is removed here, and TearDown then removes the same token a second time.
  camera->removeObserver(token);
  configure([](CaptureDevice& c) { c.setFocusMode(CaptureFocusMode::AutoFocus); });
  loop().advance(1);
  EXPECT_TRUE(reports.empty());

  auto other = CaptureDevice::makeCamera("other", CaptureDevicePosition::Back, nullptr);
  bool heard = false;
  other->addObserver(plat::kCaptureDeviceAdjustingFocusKey, [&](const std::string&, const plat::Value&) { heard = true; });
  plat::Error error;
  ASSERT_TRUE(other->lockForConfiguration(&error));
  other->setFocusMode(CaptureFocusMode::AutoFocus);
  other->unlockForConfiguration();
  // The camera is destroyed after its scan has been posted but before the loop runs, and the test
  // expects its observer never to be called.
  other.reset();
  loop().advance(1);
  EXPECT_FALSE(heard);
}

using CaptureDeviceFocusDeathTest = CaptureDeviceFocusTest;

// Suites whose names end in DeathTest are run by gtest before the others, which is why the fixture
// is aliased under that name.
TEST_F(CaptureDeviceFocusDeathTest, ChangesWithoutTheLockOrUnsupportedAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The back camera supports AutoFocus, so the missing lock is the only cause of this abort.
  EXPECT_DEATH(camera->setFocusMode(CaptureFocusMode::AutoFocus), "setFocusMode: device not locked");
  EXPECT_DEATH(camera->setExposurePointOfInterest({0.1, 0.1}), "setExposurePointOfInterest: device not locked");
  auto front = CaptureDevice::makeCamera("front", CaptureDevicePosition::Front, nullptr);
  plat::Error error;
  ASSERT_TRUE(front->lockForConfiguration(&error));
  // The front camera is locked, so these aborts come from unsupported features and not from the
  // lock.
  EXPECT_DEATH(front->setFocusPointOfInterest({0.1, 0.1}), "setFocusPointOfInterest: not supported");
  EXPECT_DEATH(front->setFocusMode(CaptureFocusMode::AutoFocus), "setFocusMode: mode not supported");
  front->unlockForConfiguration();
}

}  // namespace capture_device_focus_test

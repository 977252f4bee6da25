#include <gtest/gtest.h>

#include "camera/VXFocusTap.h"
#include "platform/media/CaptureDevice.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

namespace focus_tap_test {

using camera::VXFocusTap;

// A bare 320 x 568 preview with a simulated back camera that can focus.
class FocusTapTest : public vxtest::VexloTest {
 protected:
  std::shared_ptr<plat::View> preview = std::make_shared<plat::View>(plat::Rect(0, 0, 320, 568));
  std::shared_ptr<plat::CaptureDevice> camera =
      plat::CaptureDevice::makeCamera("focus-back", plat::CaptureDevicePosition::Back, nullptr);
  std::shared_ptr<VXFocusTap> focus = VXFocusTap::create(loop(), *preview);
};

TEST_F(FocusTapTest, TapFocusesThereShowsTheFrameOnThePointAndReturnsToTheCentre) {
  ASSERT_TRUE(focus->focusView()->isHidden());
  EXPECT_EQ(focus->focusView()->superview(), preview.get());
  focus->setDevice(camera);
  // Table of taps: where in the preview, where on the landscape sensor.
  const struct {
    plat::Point tap, interest;
  } taps[] = {{{240, 142}, {0.25, 0.25}}, {{80, 426}, {0.75, 0.75}}, {{160, 284}, {0.5, 0.5}}};
  for (const auto& t : taps) {
    focus->manualFocus(t.tap);
    EXPECT_EQ(camera->focusPointOfInterest(), t.interest);
    EXPECT_EQ(camera->exposurePointOfInterest(), t.interest);
    EXPECT_EQ(camera->focusMode(), plat::CaptureFocusMode::AutoFocus);
    loop().advance(0.1);  // the camera starts adjusting
    EXPECT_FALSE(focus->focusView()->isHidden());
    EXPECT_NEAR(focus->focusView()->center().x, t.tap.x, 1e-9);
    EXPECT_NEAR(focus->focusView()->center().y, t.tap.y, 1e-9);
    loop().advance(2.0);  // settled, the frame faded
    EXPECT_EQ(focus->resetFocusPending(), t.interest != plat::Point(0.5, 0.5))
        << "a tap at the centre has nothing to return to";
    loop().advance(3.5);
    EXPECT_EQ(camera->focusPointOfInterest(), (plat::Point{0.5, 0.5}));
    // A return goes back to continuous focus; a centre tap keeps its one-shot focus.
    EXPECT_EQ(camera->focusMode(), t.interest != plat::Point(0.5, 0.5) ? plat::CaptureFocusMode::ContinuousAutoFocus
                                                                       : plat::CaptureFocusMode::AutoFocus);
    loop().advance(3.0);
  }
}

TEST_F(FocusTapTest, ANewTapOrALostCameraCancelsThePendingReturnAndTheFrameLetsGo) {
  focus->setDevice(camera);
  focus->manualFocus({160, 100});
  loop().advance(2.5);
  ASSERT_TRUE(focus->resetFocusPending());
  focus->manualFocus({40, 400});
  EXPECT_FALSE(focus->resetFocusPending()) << "the newer point is not pulled back by the older timer";
  loop().advance(1.0);
  const plat::Point tapped = camera->focusPointOfInterest();
  EXPECT_EQ(tapped, (plat::Point{400.0 / 568, 0.875}));

  // Without a device the frame no longer follows the old one.
  focus->setDevice(nullptr);
  focus->manualFocus({300, 500});
  EXPECT_EQ(camera->focusPointOfInterest(), tapped);
  loop().advance(10);
  EXPECT_EQ(camera->focusPointOfInterest(), tapped) << "no return without a device";

  // The preview lets the focus tap go while a return is pending.
  focus->setDevice(camera);
  focus->manualFocus({100, 100});
  loop().advance(2.5);
  ASSERT_TRUE(focus->resetFocusPending());
  const plat::Point last = camera->focusPointOfInterest();
  focus.reset();
  loop().advance(10);
  EXPECT_EQ(camera->focusPointOfInterest(), last);
}

}  // namespace focus_tap_test

/*
 * Exercises the share progress box against a real window and a stepped run loop. Each test shows
 * the box with showUpdateProgress, may change it with updateMessage, ends it with progressFinished
 * or removeProgress, and advances the loop's clock so fades, timers and the closing run. The
 * assertions read the box's views: the dimming cover, the two mascot halves, the HUD and the done
 * image. They also check the order of the window's subviews, and in one test the compositor's
 * rendered pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/VXLoadingView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "share/VXShareProgressView.h"
#include "support/TestEnvironment.h"

namespace {

// Each test installs its own shared Application and keeps the one it replaced in previousApp_, so
// TearDown can put it back.
class VXShareProgressViewTest : public vxtest::VexloTest {
 protected:
  void SetUp() override {
    // setShared hands back the application it replaces, and TearDown restores that one.
    previousApp_ = plat::Application::setShared(std::make_shared<plat::Application>());
    window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->makeKeyAndVisible();
    // The box is made only after the window is key and visible, because the tests look for its
    // views among this window's subviews.
    box = std::make_shared<share::VXShareProgressView>();
  }
  void TearDown() override {
    // Box and window are released first. The zero-length advance then runs any work they left
    // queued while the test's application is still the shared one, and only after that does the
    // earlier application come back.
    box.reset();
    window.reset();
    loop().advance(0);
    plat::Application::setShared(previousApp_);
  }
  // A tap is a Began and an Ended at the same point 0.05 s apart, with the loop run between them.
  // The final zero advance lets handlers queued by the Ended phase run before the caller checks
  // anything.
  void tapAt(plat::Point p) {
    window->sendTouches({{0, p, plat::TouchPhase::Began}});
    loop().advance(0.05);
    window->sendTouches({{0, p, plat::TouchPhase::Ended}});
    loop().advance(0);
  }
  // True only for a non-null view that is a direct subview of the window, so a view nested deeper,
  // or a null pointer, gives false.
  bool onWindow(const std::shared_ptr<plat::View>& v) const {
    const auto& subs = window->subviews();
    return v && std::find(subs.begin(), subs.end(), v) != subs.end();
  }
  std::shared_ptr<plat::Window> window;
  std::shared_ptr<share::VXShareProgressView> box;

 private:
  std::shared_ptr<plat::Application> previousApp_;
};

TEST_F(VXShareProgressViewTest, OpensCentredWithTheMascotOnTopAndClosesTwoSecondsAfterFinishing) {
  box->showUpdateProgress("Saving...");
  ASSERT_TRUE(box->progressHUD());
  EXPECT_TRUE(onWindow(box->alphaView()));
  EXPECT_EQ(box->progressHUD()->labelText(), "Saving...");
  EXPECT_EQ(box->progressHUD()->center(), (plat::Point{160, 284}));
  const auto& front = box->vexloIconView();
  EXPECT_DOUBLE_EQ(front->frame().x(), 10);
  // The front half's bottom edge lies 40 points below the HUD's top, since y = hudY − height + 40.
  // For example, HUD top 250 and height 100 give y 190 and a bottom at 290.
  EXPECT_DOUBLE_EQ(front->frame().y(), box->progressHUD()->frame().y() - front->frame().height() + 40);
  std::vector<const plat::View*> order;
  for (const auto& view : window->subviews()) order.push_back(view.get());
  // Subviews run back to front, so the front half is drawn over the HUD and the back half under
  // it.
  EXPECT_EQ(order, (std::vector<const plat::View*>{box->alphaView().get(), box->vexloBackIconView().get(),
                                                   box->progressHUD().get(), front.get()}))
      << "cover, back half, box, front half";
  // After 0.4 s the cover's fade-in has reached 0.6. While progress runs, no tap closes the box.
  loop().advance(0.4);
  EXPECT_NEAR(box->alphaView()->alpha(), 0.6, 1e-9);
  EXPECT_FALSE(box->hasTapGesture());

  box->progressFinished();
  EXPECT_TRUE(box->hasTapGesture());
  // 0.5 + 1.6 = 2.1 s passes the two-second close after finishing, and the further 0.5 s lets the
  // closing run out.
  loop().advance(0.5);
  ASSERT_TRUE(box->doneImageView());
  loop().advance(1.6);
  loop().advance(0.5);
  EXPECT_FALSE(box->progressHUD()) << "closed 2 s after finishing, with no tap";
  EXPECT_FALSE(box->alphaView());
  EXPECT_FALSE(box->hasTapGesture());
  EXPECT_TRUE(window->subviews().empty());
}

// What a person sees of the mascot once the box has settled over a screen:
// the head above the box's top edge in its own colours (in front of the
// dimming cover), the box in front of the rest of the head, and the hands in
// front of the box. Pixel by pixel over the mascot's frame, against the
// mascot's own pictures and against the same screen drawn without the back
// half. With VEXLO_LOOK_DIR set, the screen is kept there as a picture.
TEST_F(VXShareProgressViewTest, TheWholeMascotHangsOnTheBoxOverADimmedScreen) {
  auto screen = std::make_shared<plat::View>(window->bounds());
  screen->setBackgroundColor(plat::Color::rgb(40, 160, 220));
  window->addSubview(screen);
  box->showUpdateProgress("Uploading");
  // One second lets the entrance settle before anything is rendered.
  loop().advance(1.0);

  const double scale = plat::Screen::main().scale();
  plat::Compositor compositor(plat::Screen::main().bounds().size, scale);
  const auto shown = compositor.renderView(*window)->copy();
  if (const char* dir = std::getenv("VEXLO_LOOK_DIR")) (void)shown->savePNG(std::string(dir) + "/progress-box.png");
  // The window is rendered a second time with the back half hidden, so pixels of the head that the
  // box covers can be compared with what the box alone puts there.
  box->vexloBackIconView()->setHidden(true);
  const auto withoutHead = compositor.renderView(*window)->copy();
  box->vexloBackIconView()->setHidden(false);

  const plat::Image& back = *box->vexloBackIconView()->image();
  const plat::Image& front = *box->vexloIconView()->image();
  const plat::Rect mascot = box->vexloIconView()->frame();
  const plat::Rect hud = box->progressHUD()->frame();
  // Point frames are turned into pixel offsets. For example, a mascot x of 10 at scale 2 starts at
  // pixel column 20.
  const int left = int(mascot.x() * scale), top = int(mascot.y() * scale);
  // Rows from boxTop down to just above boxInside belong to no group, so the HUD's top 6 points
  // are left out of the comparison.
  const int boxTop = int(hud.y() * scale), boxInside = int((hud.y() + 6) * scale);
  // Alpha is ignored, and each colour channel may differ by up to 3.
  auto near = [](plat::RGBA8 a, plat::RGBA8 b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
  };
  int head = 0, headShown = 0, hidden = 0, hiddenByBox = 0, hands = 0, handsShown = 0;
  // Both pictures are indexed with the back picture's size, and picture pixel (x, y) maps to
  // window pixel (left + x, top + y). Partly transparent pixels fall into no group.
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) {
      const int wx = left + x, wy = top + y;
      const plat::RGBA8 b = back.pixelAt(x, y), f = front.pixelAt(x, y), seen = shown->pixelAt(wx, wy);
      if (f.a == 255) {
        ++hands;
        handsShown += near(seen, f);
      } else if (f.a == 0 && b.a == 255 && wy < boxTop) {
        ++head;
        headShown += near(seen, b);
      } else if (f.a == 0 && b.a == 255 && wy >= boxInside) {
        ++hidden;
        hiddenByBox += near(seen, withoutHead->pixelAt(wx, wy));
      }
    }
  // Each group must be non-empty, so the equalities below cannot pass on zero counts.
  ASSERT_GT(head, 0);
  ASSERT_GT(hidden, 0);
  ASSERT_GT(hands, 0);
  EXPECT_EQ(headShown, head) << "the head shows above the box, undimmed";
  EXPECT_EQ(hiddenByBox, hidden) << "the box lies in front of the rest of the head";
  EXPECT_EQ(handsShown, hands) << "the hands lie in front of the box";
}

TEST_F(VXShareProgressViewTest, ClosableMessageClosesByTapOutsideTheBoxBandOnlyOrByItself) {
  box->showUpdateProgress("Uploading");
  loop().advance(0.5);
  // Passing the same text with closable set adds the tap gesture but starts no timed close.
  box->updateMessage("Uploading", true);
  EXPECT_TRUE(box->hasTapGesture()) << "the same text still allows closing by tap";
  loop().advance(5);
  ASSERT_TRUE(box->progressHUD()) << "but does not close by itself";

  const plat::Rect frame = box->progressHUD()->frame();
  // x = 5 is left of the box but level with its middle, which is inside the band where taps are
  // ignored.
  tapAt({5, frame.y() + frame.height() / 2});
  loop().advance(0.5);
  ASSERT_TRUE(box->progressHUD()) << "a tap level with the box, left of it, does nothing";
  // 30 points above the box's top lies outside the band, so this tap closes it.
  tapAt({160, frame.y() - 30});
  loop().advance(0.5);
  EXPECT_FALSE(box->progressHUD());

  box->showUpdateProgress("Uploading");
  box->updateMessage("Couldn't upload", true);
  // 0.45 s lets the new text show; 2.5 s more passes its two-second close.
  loop().advance(0.45);
  EXPECT_EQ(box->progressHUD()->labelText(), "Couldn't upload");
  loop().advance(2.5);
  EXPECT_FALSE(box->progressHUD()) << "a changed closable message closes 2 s after it shows";
}

// The program's end asks whether the box is still shown: it is from its
// opening until the last of it leaves the window, closing animation included.
TEST_F(VXShareProgressViewTest, RemoveWithoutAnimationClosesAtOnceAndClosedBoxIgnoresCalls) {
  // With nothing open, updateMessage adds no gesture and removeProgress leaves the box not shown.
  box->updateMessage("nothing open", true);
  EXPECT_FALSE(box->hasTapGesture());
  box->removeProgress(true);
  EXPECT_FALSE(box->isShown());
  box->showUpdateProgress("Saving...");
  EXPECT_TRUE(box->isShown());
  loop().advance(0.1);
  box->removeProgress(true);
  EXPECT_TRUE(box->isShown()) << "while it closes";
  // A non-animated remove cuts the running animated close short and clears everything at once.
  box->removeProgress(false);
  EXPECT_FALSE(box->isShown());
  EXPECT_FALSE(box->progressHUD());
  EXPECT_TRUE(window->subviews().empty());
  // Runs whatever timers the cut-short animated close left behind, now that the box is already
  // gone.
  loop().advance(1);
}

TEST_F(VXShareProgressViewTest, ANewMessageIsNotClosedByTheEarlierBoxsPendingClose) {
  box->showUpdateProgress("Saving...");
  box->progressFinished();
  // The first box's close is due 2 s after its finish. The second show at 1.0 s plus 1.5 s reaches
  // 2.5 s, past that due time.
  loop().advance(1.0);
  box->showUpdateProgress("Saving...");
  loop().advance(1.5);
  EXPECT_TRUE(box->progressHUD()) << "the second box stays until it is finished";
}

}  // namespace

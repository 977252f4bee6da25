#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "UiFixture.h"
#include "support/Xvfb.h"
#include "platform/gfx/Image.h"
#include "platform/store/Bundle.h"
#include "platform/ui/WindowHost.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace plat;

namespace {

// A desktop screen of 1280 x 1024, as many still are.
vxtest::Xvfb& desktop() {
  static vxtest::Xvfb x("1280x1024x24");
  return x;
}

::Window xWindowOf(const WindowHost& host) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_Window* window = SDL_GetWindowFromID(host.windowId());
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
}

SDL_Point windowSize(const WindowHost& host) {
  SDL_Point size{0, 0};
  SDL_GetWindowSize(SDL_GetWindowFromID(host.windowId()), &size.x, &size.y);
  return size;
}

// Writes what the window shows to $VEXLO_LOOK_DIR/<name>.png for a person to look at.
void keepPicture(const WindowHost& host, const std::string& name) {
  const char* dir = std::getenv("VEXLO_LOOK_DIR");
  if (!dir) return;
  const SDL_Point s = windowSize(host);
  auto image = Image::create(s.x, s.y);
  SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(host.windowId()));
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, image->mutableData(), image->stride()) == 0) {
    image->markDirty();
    (void)image->savePNG(std::string(dir) + "/" + name + ".png");
  }
}

class WindowFirstSizeTest : public vxtest::UiTest {
 protected:
  void SetUp() override {
    vxtest::UiTest::SetUp();
    // The built bundle holds the drawn icon.
    previousBundle_ = Bundle::setMain(std::make_shared<Bundle>(std::string(VX_BINARY_DIR) + "/resources"));
  }
  void TearDown() override {
    Bundle::setMain(previousBundle_);
    vxtest::UiTest::TearDown();
  }

 private:
  std::shared_ptr<Bundle> previousBundle_;
};

// On a 1280 x 1024 desktop the window opens well above the old 320 x 568, in
// the phone's exact shape, with clicks landing where they did, the bundle's
// icon on it, and a size the person gives it (from outside, as a window
// manager does) is where it opens next time.
TEST_F(WindowFirstSizeTest, OpensLargeInThePhonesShapeWithItsIconAndReopensAtTheChosenSize) {
  vxtest::Xvfb& x = desktop();
  if (!x.running()) GTEST_SKIP() << "Xvfb is not installed";
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  int left = 0, right = 0;
  addRedAndBlueHalves(left, right);

  auto host = std::make_unique<WindowHost>();
  auto opened = host->open("Vexlo test");
  ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription();
  ASSERT_TRUE(host->pump());
  const SDL_Point first = windowSize(*host);
  EXPECT_GT(first.x, 320);
  EXPECT_GT(first.y, 568);
  EXPECT_LE(first.y, 1024);
  EXPECT_EQ(first.x * 1136, first.y * 640) << first.x << " x " << first.y << " is not the phone's shape";
  keepPicture(*host, "window-first-size");

  // Clicks map onto the phone as before: a quarter and three quarters across.
  for (int at : {first.x / 4, first.x * 3 / 4}) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = at;
    e.button.y = first.y / 2;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    ASSERT_TRUE(host->pump());
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);

  // The icon: _NET_WM_ICON holds width, height and that many pixels.
  Display* display = XOpenDisplay(x.display().c_str());
  ASSERT_NE(display, nullptr);
  const ::Window xw = xWindowOf(*host);
  ASSERT_NE(xw, 0u);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, xw, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                               XA_CARDINAL, &type, &format, &items, &after, &data),
            Success);
  ASSERT_NE(data, nullptr) << "no _NET_WM_ICON";
  const auto* words = reinterpret_cast<const unsigned long*>(data);
  ASSERT_GE(items, 2u);
  EXPECT_EQ(words[0], 128u);
  EXPECT_EQ(words[1], 128u);
  EXPECT_EQ(items, 2 + words[0] * words[1]);
  XFree(data);

  // The person makes it 500 x 700.
  XResizeWindow(display, xw, 500, 700);
  XSync(display, False);
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(host->pump());
    const SDL_Point s = windowSize(*host);
    if (s.x == 500 && s.y == 700) break;
    SDL_Delay(10);
  }
  ASSERT_EQ(windowSize(*host).x, 500);
  ASSERT_EQ(windowSize(*host).y, 700);
  XCloseDisplay(display);
  host->close();
  host.reset();

  WindowHost again;
  ASSERT_TRUE(again.open("Vexlo test").ok());
  ASSERT_TRUE(again.pump());
  EXPECT_EQ(windowSize(again).x, 500);
  EXPECT_EQ(windowSize(again).y, 700);
  keepPicture(again, "window-chosen-size");
  again.close();
  unsetenv("DISPLAY");
}

}  // namespace

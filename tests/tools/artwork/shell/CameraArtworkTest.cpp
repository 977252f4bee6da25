#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/gfx/Image.h"

namespace {

// The camera screen's drawn pictures as the build put them into the built
// bundle: each at its size, not blank, its mark in the house's gold (or the
// starfish's orange) and kept inside its own fill.
enum class Shape { RoundButton, Card, ShadeToEdges };

struct Picture {
  const char* name;
  double width, height;  // points
  Shape shape;
  plat::RGBA8 accent;
};

const plat::RGBA8 kGold{255, 214, 64, 255};
const plat::RGBA8 kStarfish{255, 150, 60, 255};

std::shared_ptr<plat::Image> load(const std::string& name) {
  auto image = plat::Image::load(std::string(VX_BINARY_DIR) + "/resources/" + name);
  return image.ok() ? *image : nullptr;
}

bool near(plat::RGBA8 a, plat::RGBA8 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         a.a > 200;
}

// A pixel of the round button's navy disc (its vertical gradient).
bool navy(plat::RGBA8 p) { return p.a > 200 && p.b > p.r + 20 && p.r < 60 && p.g < 110; }

TEST(CameraArtwork, PicturesAreDrawnAtTheirSizeWithTheirMarkInsideTheFill) {
  const Picture pictures[] = {
      {"camera_flash_auto", 50, 50, Shape::RoundButton, kGold},
      {"camera_flash_on", 50, 50, Shape::RoundButton, kGold},
      {"camera_flash_off", 50, 50, Shape::RoundButton, kGold},
      {"camera_flash_light", 50, 50, Shape::RoundButton, kGold},
      {"camera_rotate", 50, 50, Shape::RoundButton, kGold},
      {"camera_tip_slide", 220, 90, Shape::Card, kGold},
      {"camera_tip_zoom", 220, 90, Shape::Card, kGold},
      {"camera_tip_press", 120, 120, Shape::ShadeToEdges, kGold},
      {"camera_card_store", 150, 150, Shape::Card, kStarfish},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    auto one = load(std::string(p.name) + ".png");
    auto two = load(std::string(p.name) + "@2x.png");
    ASSERT_TRUE(one && two) << "not in the built bundle";
    EXPECT_EQ(one->width(), int(p.width));
    EXPECT_EQ(one->height(), int(p.height));
    ASSERT_EQ(two->width(), int(2 * p.width));
    ASSERT_EQ(two->height(), int(2 * p.height));

    const plat::Image& image = *two;
    const int w = image.width(), h = image.height();
    int opaque = 0, accent = 0, white = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const plat::RGBA8 px = image.pixelAt(x, y);
        opaque += px.a > 200;
        accent += near(px, p.accent, 30);
        white += px.a > 200 && px.r > 235 && px.g > 235 && px.b > 235;
      }
    EXPECT_GT(opaque, w * h / 5) << "blank";
    EXPECT_GT(accent, w * h / 200) << "no mark in the house's accent";
    EXPECT_GT(white, w * h / 200) << "no white in the mark";

    switch (p.shape) {
      case Shape::RoundButton: {
        // Just inside the white rim the disc is navy all round: the glyph
        // and its edge stay on the fill.
        const double cx = w / 2.0, cy = h / 2.0, r = (w / 2.0 - 4) - 8 - 2;
        int off = 0;
        for (int i = 0; i < 360; ++i) {
          const double a = i * M_PI / 180;
          off += !navy(image.pixelAt(int(cx + r * std::cos(a)), int(cy + r * std::sin(a))));
        }
        EXPECT_EQ(off, 0) << "the glyph crosses the rim";
        break;
      }
      case Shape::Card: {
        // The outermost pixels are clear: the outline is inside the picture.
        int edge = 0;
        for (int x = 0; x < w; ++x) edge += image.pixelAt(x, 0).a > 0 || image.pixelAt(x, h - 1).a > 0;
        for (int y = 0; y < h; ++y) edge += image.pixelAt(0, y).a > 0 || image.pixelAt(w - 1, y).a > 0;
        EXPECT_EQ(edge, 0) << "the outline runs off the picture";
        break;
      }
      case Shape::ShadeToEdges: {
        // The dim laid around it goes on to every edge and corner.
        const plat::RGBA8 shade{16, 53, 84, 230};
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1},
                                   std::pair{w / 2, 0}})
          EXPECT_TRUE(near(image.pixelAt(x, y), shade, 3) && std::abs(image.pixelAt(x, y).a - shade.a) <= 2)
              << x << ", " << y;
        break;
      }
    }
  }
  // Each flash mode has a picture of its own.
  auto on = load("camera_flash_on@2x.png");
  for (const char* other : {"camera_flash_auto@2x.png", "camera_flash_off@2x.png", "camera_flash_light@2x.png"}) {
    auto image = load(other);
    ASSERT_TRUE(on && image);
    int differ = 0;
    for (int y = 0; y < on->height(); ++y)
      for (int x = 0; x < on->width(); ++x) differ += !(on->pixelAt(x, y) == image->pixelAt(x, y));
    EXPECT_GT(differ, on->width() * on->height() / 50) << other;
  }
}

}  // namespace

#pragma once
// Pictures the pose tests draw from the shared photos, and a byte-by-byte
// comparison of two pictures.

#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

namespace posetest {

// A photo of tests/data scaled into width x height pixels (nullptr, with the
// test failed, when it is missing).
std::shared_ptr<plat::Image> photoAt(const std::string& name, int width, int height);
// `picture` with its alpha fading along x (from 1 to `rightAlpha`) or, with
// `downwards`, along y.
std::shared_ptr<plat::Image> faded(const plat::Image& picture, double rightAlpha, bool downwards = false);
// A soft round spot of `color`: full in the middle, clear at the corners.
std::shared_ptr<plat::Image> spot(int width, int height, const plat::Color& color);

// Largest difference of any byte (premultiplied) and where it is.
struct Difference {
  int most = 0, x = 0, y = 0, channel = 0;
};
Difference difference(const plat::Image& a, const plat::Image& b);

}  // namespace posetest

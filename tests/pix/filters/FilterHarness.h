#pragma once
// Table-driven filter tests: render a filter (or group) on a small synthetic
// picture through llvmpipe and compare every pixel with a CPU reference.
//
//   Picture                      straight RGBA floats (0..1), row 0 at
//                                texture coordinate y = 0.
//   Picture::synthetic(w, h)     gradients with a varied alpha row, so a
//                                filter that moves pixels or drops alpha shows.
//   render(filter, picture)      the filter's output as a Picture.
//   pointwise(picture, f)        f(colour, texture coordinate) on every pixel.
//   sample(picture, u, v)        a bilinear fetch with clamped edges (GL's
//                                LINEAR filtering), for interpolating filters.
//   picturesNear(a, b, tol, border)
//                                every pixel within tol / 255, skipping
//                                `border` pixels at the edges.
//   PointCase / expectPointCases  a table of (name, filter maker, reference).
//   convolveLine(picture, taps, dx, dy)
//                                a symmetric kernel along one direction at
//                                whole-texel steps, edges clamped (taps[0]
//                                the centre weight, taps[i] at +-i steps).
//   quantised(picture)           rounded to bytes, as an 8-bit texture between
//                                two passes holds it.
//   gaussianTaps(radius, sigma)  normalised Gaussian taps (independent of the
//                                filter's own generators).
//   separable(picture, taps)     a vertical then a horizontal pass through an
//                                8-bit texture, as the two-pass blurs run.
//   turnedRight(picture)         the picture as a filter fed with the
//                                quarter-turn PixRotationRight shows it.
//   renderTurnedRight(filter, picture)
//                                render with the input marked as turned right.
// Header-only so that each test program links only what it uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pix/PixContext.h"
#include "pix/PixImage.h"
#include "pix/PixInput.h"
#include "pix/PixOutput.h"
#include "pix/PixPicture.h"
#include "support/GlTestHarness.h"

namespace vxtest::filters {

using Rgba = std::array<float, 4>;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;

  Picture() = default;
  Picture(int w, int h, Rgba fill = {0, 0, 0, 1})
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

  Rgba& at(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  // Clamped to the edges, as GL's CLAMP_TO_EDGE.
  const Rgba& at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }

  // Colour gradients over the frame, a few saturated and dark pixels, and a
  // row of half-transparent pixels.
  static Picture synthetic(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const float fx = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0.0f;
        const float fy = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
        Rgba c{fx, fy, static_cast<float>((x * 7 + y * 13) % 17) / 16.0f, 1.0f};
        if (y == 1) c[3] = 0.5f;
        p.at(x, y) = quantised(c);
      }
    }
    p.at(0, 0) = {0, 0, 0, 1};
    if (w > 2) p.at(2, 0) = {1, 1, 1, 1};
    return p;
  }

  // Every channel rounded to a byte, as an 8-bit texture holds it.
  static Rgba quantised(Rgba c) {
    for (auto& v : c) v = std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
    return c;
  }

  std::shared_ptr<pix::PixImage> toImage() const {
    auto image = std::make_shared<pix::PixImage>(width, height);
    for (size_t i = 0; i < pixels.size(); ++i)
      for (size_t k = 0; k < 4; ++k)
        image->data()[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(pixels[i][k], 0.0f, 1.0f) * 255.0f));
    return image;
  }

  static Picture fromImage(const pix::PixImage& image) {
    Picture p(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        uint8_t c[4];
        image.rgbaAt(x, y, c);
        p.at(x, y) = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
      }
    return p;
  }
};

// Texture coordinate of a pixel centre.
inline float centre(int i, int size) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(size); }

inline Rgba sample(const Picture& p, float u, float v) {
  const float fx = u * static_cast<float>(p.width) - 0.5f, fy = v * static_cast<float>(p.height) - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  Rgba out{};
  for (int i = 0; i < 4; ++i) {
    const float top = p.at(x0, y0)[i] + (p.at(x0 + 1, y0)[i] - p.at(x0, y0)[i]) * tx;
    const float bottom = p.at(x0, y0 + 1)[i] + (p.at(x0 + 1, y0 + 1)[i] - p.at(x0, y0 + 1)[i]) * tx;
    out[i] = top + (bottom - top) * ty;
  }
  return out;
}

using PointFunction = std::function<Rgba(const Rgba& colour, float u, float v)>;

inline Picture pointwise(const Picture& in, const PointFunction& f) {
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) out.at(x, y) = f(in.at(x, y), centre(x, in.width), centre(y, in.height));
  return out;
}

// Runs `picture` once through `input` and reads `output` back (the same
// object for a filter or a group; a group's terminal filter for a chain).
inline Picture render(const std::shared_ptr<pix::PixInput>& input, pix::PixOutput& output, const Picture& picture) {
  auto source = pix::PixPicture::create(picture.toImage());
  source->addTarget(input);
  processAndWait(*source);
  auto image = output.newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up);
  source->removeAllTargets();
  pix::dispatchSyncOnContextQueue([] {});
  return image ? Picture::fromImage(*image) : Picture();
}

template <typename Filter>
Picture render(const std::shared_ptr<Filter>& filter, const Picture& picture) {
  return render(std::static_pointer_cast<pix::PixInput>(filter), *filter, picture);
}

// The picture turned a quarter right, as the rotation's texture coordinates
// read it: output (x, y) shows input (y, height - 1 - x).
inline Picture turnedRight(const Picture& in) {
  Picture out(in.height, in.width);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.at(x, y) = in.at(y, in.height - 1 - x);
  return out;
}

// As render(), with the input arriving turned right (as a camera held
// sideways delivers it).
template <typename Filter>
Picture renderTurnedRight(const std::shared_ptr<Filter>& filter, const Picture& picture) {
  auto source = pix::PixPicture::create(picture.toImage());
  source->addTarget(filter);
  pix::dispatchSyncOnContextQueue([&] { filter->setInputRotation(pix::PixRotationRight, 0); });
  processAndWait(*source);
  auto image = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up);
  source->removeAllTargets();
  pix::dispatchSyncOnContextQueue([] {});
  return image ? Picture::fromImage(*image) : Picture();
}

inline ::testing::AssertionResult picturesNear(const Picture& actual, const Picture& expected, int tolerance = 1,
                                               int border = 0) {
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                         << expected.width << "x" << expected.height;
  int failures = 0;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (int y = border; y < actual.height - border; ++y)
    for (int x = border; x < actual.width - border; ++x)
      for (int i = 0; i < 4; ++i) {
        const float want = std::round(std::clamp(expected.at(x, y)[i], 0.0f, 1.0f) * 255.0f);
        const float got = std::round(actual.at(x, y)[i] * 255.0f);
        if (std::fabs(got - want) > static_cast<float>(tolerance) && failures++ < 4) {
          if (failures == 1) result = ::testing::AssertionFailure();
          result << "(" << x << "," << y << ") channel " << i << " is " << got << ", expected " << want << "; ";
        }
      }
  if (failures > 4) result << failures << " mismatches in all";
  return result;
}

inline Picture quantised(Picture p) {
  for (auto& c : p.pixels) c = Picture::quantised(c);
  return p;
}

inline Picture convolveLine(const Picture& in, const std::vector<float>& taps, int dx, int dy) {
  Picture out(in.width, in.height);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      Rgba sum{};
      for (int i = -static_cast<int>(taps.size()) + 1; i < static_cast<int>(taps.size()); ++i) {
        const float w = taps[static_cast<size_t>(std::abs(i))];
        const Rgba& c = in.at(x + i * dx, y + i * dy);
        for (size_t k = 0; k < 4; ++k) sum[k] += c[k] * w;
      }
      out.at(x, y) = sum;
    }
  return out;
}

// Normalised Gaussian taps.
inline std::vector<float> gaussianTaps(unsigned radius, double sigma) {
  std::vector<double> w(radius + 1);
  double sum = 0;
  for (unsigned i = 0; i <= radius; ++i) {
    w[i] = std::exp(-double(i * i) / (2 * sigma * sigma));
    sum += i ? 2 * w[i] : w[i];
  }
  std::vector<float> taps;
  for (double v : w) taps.push_back(static_cast<float>(v / sum));
  return taps;
}

// Vertical pass into an 8-bit texture, then the horizontal pass.
inline Picture separable(const Picture& in, const std::vector<float>& taps, int spacing = 1) {
  return convolveLine(quantised(convolveLine(in, taps, 0, spacing)), taps, spacing, 0);
}

struct PointCase {
  std::string name;
  std::function<std::shared_ptr<pix::PixFilter>()> make;
  PointFunction reference;
  int tolerance = 1;
};

inline void expectPointCases(const std::vector<PointCase>& cases, const Picture& input) {
  for (const auto& c : cases) {
    auto filter = c.make();
    ASSERT_TRUE(filter) << c.name;
    EXPECT_TRUE(picturesNear(render(filter, input), pointwise(input, c.reference), c.tolerance)) << c.name;
  }
}

inline Rgba rgb(const Rgba& c, float r, float g, float b) { return {r, g, b, c[3]}; }
inline float luminance(const Rgba& c) { return 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2]; }

}  // namespace vxtest::filters

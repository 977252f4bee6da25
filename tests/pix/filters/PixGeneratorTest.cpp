// The generators: a solid colour, crosshairs and lines drawn where the
// reference rasterisation puts them, gradient noise against its formula,
// and jump flooding against a brute-force nearest seed.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "pix/filters/FilterHarness.h"
#include "pix/filters/PixCrosshairGenerator.h"
#include "pix/filters/PixJFAVoronoiFilter.h"
#include "pix/filters/PixLineGenerator.h"
#include "pix/filters/PixPerlinNoiseFilter.h"
#include "pix/filters/PixSolidColorGenerator.h"
#include "pix/filters/PixVoronoiConsumerFilter.h"
#include "platform/core/Log.h"

namespace pix_generator_test {

using vxtest::filters::Picture;
using vxtest::filters::Rgba;

Picture output(pix::PixFilter& filter) {
  auto image = filter.newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up);
  return image ? Picture::fromImage(*image) : Picture();
}

class PixGeneratorTest : public vxtest::GlTest {};

TEST_F(PixGeneratorTest, SolidColourWithoutASource) {
  auto solid = std::make_shared<pix::PixSolidColorGenerator>();
  solid->forceProcessingAtSize({10, 10});
  EXPECT_TRUE(vxtest::filters::picturesNear(output(*solid), Picture(10, 10, {0, 0, 0.5f, 1}), 1));

  // A target added later gets the size and a frame at once; a new colour
  // shows at the next frame. The colour's own alpha is not used.
  auto target = std::make_shared<pix::PixFilter>();
  solid->addTarget(target);
  EXPECT_TRUE(vxtest::filters::picturesNear(output(*target), Picture(10, 10, {0, 0, 0.5f, 1}), 1));
  solid->setColorRed(1.0f, 0.5f, 0.0f, 0.2f);
  solid->forceProcessingAtSize({10, 10});
  EXPECT_TRUE(vxtest::filters::picturesNear(output(*target), Picture(10, 10, {1, 0.5f, 0, 1}), 1));
  solid->removeAllTargets();

  // With the input's alpha: transparent input pixels stay transparent.
  auto keeping = std::make_shared<pix::PixSolidColorGenerator>();
  keeping->setUseExistingAlpha(true);
  keeping->setColor({0.2f, 0.4f, 0.6f, 1.0f});
  const Picture in = Picture::synthetic(6, 4);
  Picture clear = in;
  clear.at(3, 2)[3] = 0;
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(keeping, clear),
                                            vxtest::filters::pointwise(clear,
                                                                       [](const Rgba& c, float, float) {
                                                                         return Rgba{0.2f, 0.4f, 0.6f, c[3]};
                                                                       }),
                                            1));
}

// A crosshair as GL draws it: a point sprite of width + 1 pixels centred on
// the point, with sprite coordinates running down from its top edge.
Picture crosshairs(int size, const std::vector<float>& points, float width, const Rgba& colour) {
  Picture out(size, size, {0, 0, 0, 0});
  const int sprite = static_cast<int>(width) + 1;
  const float spacing = 1.0f / width, centre = spacing * std::ceil(width / 2.0f);
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    const float cx = points[i] * static_cast<float>(size), cy = points[i + 1] * static_cast<float>(size);
    const int left = static_cast<int>(std::ceil(cx - sprite / 2.0f - 0.5f));
    const int top = static_cast<int>(std::ceil(cy + sprite / 2.0f - 0.5f)) - 1;
    for (int row = 0; row < sprite; ++row)
      for (int column = 0; column < sprite; ++column) {
        const float s = (column + 0.5f) / static_cast<float>(sprite), t = (row + 0.5f) / static_cast<float>(sprite);
        const float a = (t >= spacing && std::fabs(centre - s) <= 0.09f ? 1.0f : 0.0f) +
                        (s >= spacing && std::fabs(centre - t) <= 0.09f ? 1.0f : 0.0f);
        const int x = left + column, y = top - row;
        if (x < 0 || y < 0 || x >= size || y >= size) continue;
        out.at(x, y) = {colour[0] * a, colour[1] * a, colour[2] * a, a};
      }
  }
  return out;
}

TEST_F(PixGeneratorTest, CrosshairsAreDrawnAtTheirPoints) {
  auto generator = std::make_shared<pix::PixCrosshairGenerator>();
  EXPECT_EQ(generator->crosshairWidth(), 5.0f);
  generator->forceProcessingAtSize({32, 32});
  const std::vector<float> points = {0.25f, 0.25f, 0.5f, 0.75f, 0.8125f, 0.40625f};
  generator->renderCrosshairsFromArray(points.data(), 3, plat::MediaTime::indefinite());
  EXPECT_TRUE(vxtest::filters::picturesNear(output(*generator), crosshairs(32, points, 5, {0, 1, 0, 1}), 0));

  generator->setCrosshairWidth(7.0f);
  generator->setCrosshairColorRed(1.0f, 0.0f, 0.5f);
  generator->renderCrosshairsFromArray(points.data(), 2, plat::MediaTime::indefinite());
  EXPECT_TRUE(vxtest::filters::picturesNear(
      output(*generator), crosshairs(32, {points.begin(), points.begin() + 4}, 7, {1, 0, 0.5f, 1}), 0));

  // Frames reaching its input draw nothing over the crosshairs.
  const Picture before = output(*generator);
  auto source = pix::PixPicture::create(Picture::synthetic(32, 32).toImage());
  source->addTarget(generator);
  vxtest::processAndWait(*source);
  source->removeAllTargets();
  EXPECT_TRUE(vxtest::filters::picturesNear(output(*generator), before, 0));
}

TEST_F(PixGeneratorTest, LinesAreDrawnWhereTheirSlopeAndInterceptSay) {
  const int size = 32;
  auto generator = std::make_shared<pix::PixLineGenerator>();
  generator->forceProcessingAtSize({size, size});
  generator->setLineColorRed(0.4f, 0.4f, 0.4f);
  // A vertical line at x = 0.3, and the line from (-1, -0.5) to (1, 0.5).
  const std::vector<float> lines = {20000.0f, 0.3f, 0.5f, 0.0f};
  generator->renderLinesFromArray(lines.data(), 2, plat::MediaTime::indefinite());
  const Picture drawn = output(*generator);
  const int verticalColumn = static_cast<int>((0.3f + 1.0f) / 2.0f * size);
  float brightest = 0;
  for (int x = 0; x < size; ++x) {
    int lit = 0;
    for (int y = 0; y < size; ++y) {
      const float value = drawn.at(x, y)[1];
      brightest = std::max(brightest, value);
      if (value == 0 || x == verticalColumn) continue;
      ++lit;
      // Within a pixel of y = x / 2 in device coordinates.
      const float ndcX = (x + 0.5f) / (size / 2.0f) - 1.0f;
      const float ideal = (0.5f * ndcX + 1.0f) * (size / 2.0f);
      EXPECT_LE(std::fabs(y + 0.5f - ideal), 1.0f) << x << "," << y;
    }
    if (x != verticalColumn) {
      EXPECT_EQ(lit, 1) << "column " << x;
    }
  }
  for (int y = 0; y < size; ++y) EXPECT_GT(drawn.at(verticalColumn, y)[1], 0.35f) << "row " << y;
  // Where the lines cross, they add up.
  EXPECT_NEAR(brightest, 0.8f, 2.0f / 255);

  // More pairs than one call draws are cut, not written past the array.
  std::vector<float> many(2 * (pix::PixLineGenerator::kMaximumLines + 100), 0.0f);
  generator->renderLinesFromArray(many.data(), pix::PixLineGenerator::kMaximumLines + 100,
                                  plat::MediaTime::indefinite());
}

// The noise formula on the CPU, step by step as the shader runs it.
float gradientNoise(float px, float py) {
  auto mod289 = [](float x) { return x - std::floor(x * (1.0f / 289.0f)) * 289.0f; };
  auto permute = [&](float x) { return mod289(((x * 34.0f) + 1.0f) * x); };
  auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
  const float cx = std::floor(px), cy = std::floor(py);
  const float fx = px - cx, fy = py - cy;
  float n[2][2];
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const float hash = permute(permute(mod289(cx + i)) + mod289(cy + j));
      float gx = (hash * (1.0f / 41.0f) - std::floor(hash * (1.0f / 41.0f))) * 2.0f - 1.0f;
      const float gy = std::fabs(gx) - 0.5f;
      gx -= std::floor(gx + 0.5f);
      const float norm = 1.79284291400159f - 0.85373472095314f * (gx * gx + gy * gy);
      n[j][i] = norm * (gx * (fx - i) + gy * (fy - j));
    }
  const float ux = fade(fx), uy = fade(fy);
  const float bottom = n[0][0] + (n[0][1] - n[0][0]) * ux, top = n[1][0] + (n[1][1] - n[1][0]) * ux;
  return 2.3f * (bottom + (top - bottom) * uy);
}

TEST_F(PixGeneratorTest, PerlinNoiseFollowsItsFormula) {
  auto noise = std::make_shared<pix::PixPerlinNoiseFilter>();
  EXPECT_EQ(noise->scale(), 8.0f);
  noise->setScale(5.0f);
  noise->setColorStart({1.0f, 0.0f, 0.2f, 1.0f});
  noise->setColorFinish({0.0f, 1.0f, 0.6f, 0.5f});
  const Picture in = Picture::synthetic(24, 24);
  const Picture want = vxtest::filters::pointwise(in, [](const Rgba&, float u, float v) {
    const float t = (gradientNoise(u * 5.0f, v * 5.0f) + 1.0f) / 2.0f;
    return Rgba{1 - t, t, 0.2f + 0.4f * t, 1 - 0.5f * t};
  });
  EXPECT_TRUE(vxtest::filters::picturesNear(vxtest::filters::render(noise, in), want, 2));
}

// --- Voronoi -----------------------------------------------------------------

// A seed's colour names its own pixel position: red x, green y (in bytes).
Rgba seedColour(int x, int y) { return {x / 255.0f, y / 255.0f, 0, 1}; }

// The seed position a colour names, in pixels, decoded as the shaders do.
std::pair<float, float> namedSeed(const Rgba& c) {
  const float z = std::round(c[2] * 255) / 255 * 256;
  return {std::round(c[0] * 255) / 255 * 256 + std::fmod(z, 8.0f) * 256,
          std::round(c[1] * 255) / 255 * 256 + std::floor(z / 8) * 256};
}

Picture seedPicture(int size, const std::vector<std::pair<int, int>>& seeds) {
  Picture p(size, size, {0, 0, 0, 0});
  for (const auto& s : seeds) p.at(s.first, s.second) = Picture::quantised(seedColour(s.first, s.second));
  return p;
}

float seedDistance(const Rgba& label, int x, int y, int size) {
  const auto seed = namedSeed(label);
  const float dx = seed.first / size - (x + 0.5f) / size, dy = seed.second / size - (y + 0.5f) / size;
  return dx * dx + dy * dy;
}

// Jump flooding on the CPU, pass by pass as the filter runs it: steps of
// half the image, half again, ... one texel, then one texel once more;
// neighbours beyond the edge read the edge, as clamped textures do.
Picture floodedOnTheCpu(const Picture& seeds) {
  const int size = seeds.width;
  const int passes = static_cast<int>(std::log2(size));
  std::vector<int> steps = {size / 2};
  for (int pass = 1; pass <= passes; ++pass) steps.push_back(size >> pass);
  steps.push_back(1);
  Picture current = seeds;
  for (int step : steps) {
    Picture next = current;
    const Picture& read = current;  // the clamping reader
    const int order[8][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {1, 0}};
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        Rgba best = read.at(x, y);
        float bestDistance = best[3] > 0.5f ? seedDistance(best, x, y, size) : 1e20f;
        for (const auto& o : order) {
          const Rgba& candidate = read.at(x + o[0] * step, y + o[1] * step);
          if (candidate[3] < 0.5f) continue;
          const float d = seedDistance(candidate, x, y, size);
          if (d < bestDistance) best = candidate, bestDistance = d;
        }
        next.at(x, y) = best;
      }
    current = next;
  }
  return current;
}

bool sameLabel(const Rgba& a, const Rgba& b) {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(a[i] - b[i]) > 0.5f / 255) return false;
  return true;
}

// The pixels that name no seed, or a seed farther than the one `reference`
// names there; seeds at nearly the same distance (within 1%) count as
// equally near, since the GPU's coordinates are not exactly the CPU's.
int pixelsNamingFartherSeeds(const Picture& diagram, const Picture& reference, const Picture& seeds) {
  const int size = diagram.width;
  int count = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Rgba& got = diagram.at(x, y);
      const bool isSeed = std::any_of(seeds.pixels.begin(), seeds.pixels.end(),
                                      [&](const Rgba& seed) { return seed[3] > 0.5f && sameLabel(seed, got); });
      const float want = seedDistance(reference.at(x, y), x, y, size);
      if (!isSeed || seedDistance(got, x, y, size) > want * 1.01f + 1e-6f) ++count;
    }
  return count;
}

// The nearest seed of every pixel, by trying them all.
Picture nearestSeeds(const Picture& seeds) {
  const int size = seeds.width;
  Picture out(size, size, {0, 0, 0, 0});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (const auto& seed : seeds.pixels)
        if (seed[3] > 0.5f &&
            (out.at(x, y)[3] < 0.5f || seedDistance(seed, x, y, size) < seedDistance(out.at(x, y), x, y, size)))
          out.at(x, y) = seed;
  return out;
}

std::vector<std::pair<int, int>> scatteredSeeds(int size, int count, unsigned state) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    const int x = static_cast<int>((state >> 8) % static_cast<unsigned>(size));
    state = state * 1103515245u + 12345u;
    out.push_back({x, static_cast<int>((state >> 8) % static_cast<unsigned>(size))});
  }
  return out;
}

TEST_F(PixGeneratorTest, JumpFloodingFindsTheNearestSeed) {
  // 16 ends on an odd pass (the second framebuffer), 32 and 8 on an even
  // one; the 16-pixel layouts with 12 and 24 seeds come out differently from
  // the last pass and the one before it. The lone seed in a corner must
  // reach the opposite corner.
  const std::vector<std::pair<int, std::vector<std::pair<int, int>>>> cases = {
      {16, {{3, 4}, {12, 2}, {8, 9}, {1, 14}, {14, 13}, {6, 12}}},
      {16, scatteredSeeds(16, 12, 12)},
      {16, scatteredSeeds(16, 24, 14)},
      {32, scatteredSeeds(32, 12, 1)},
      {32, scatteredSeeds(32, 40, 2)},
      {8, {{0, 0}}}};
  for (const auto& [size, points] : cases) {
    auto jfa = std::make_shared<pix::PixJFAVoronoiFilter>();
    const float side = static_cast<float>(size);
    jfa->setSizeInPixels({side, side});
    const Picture seedImage = seedPicture(size, points);
    auto target = std::make_shared<pix::PixFilter>();
    jfa->addTarget(target);
    const Picture captured = vxtest::filters::render(jfa, seedImage);
    EXPECT_EQ(jfa->numPasses(), static_cast<unsigned>(std::log2(size)));
    const Picture flooded = floodedOnTheCpu(seedImage);
    EXPECT_EQ(pixelsNamingFartherSeeds(captured, flooded, seedImage), 0) << size;
    EXPECT_EQ(pixelsNamingFartherSeeds(output(*target), flooded, seedImage), 0) << "target, " << size;
    // Jump flooding approximates the nearest-seed map closely.
    EXPECT_LE(pixelsNamingFartherSeeds(captured, nearestSeeds(seedImage), seedImage), size * size / 100) << size;
    jfa->removeAllTargets();
  }
}

TEST_F(PixGeneratorTest, VoronoiSizesAndTheConsumer) {
  EXPECT_EQ(pix::PixJFAVoronoiFilter::nextPowerOfTwo({600, 300}), 1024u);
  EXPECT_EQ(pix::PixJFAVoronoiFilter::nextPowerOfTwo({512, 512}), 512u);
  EXPECT_EQ(pix::PixJFAVoronoiFilter::nextPowerOfTwo({1, 1}), 1u);
  {
    plat::LogCapture log;
    auto jfa = std::make_shared<pix::PixJFAVoronoiFilter>();
    jfa->setSizeInPixels({256, 512});
    EXPECT_TRUE(log.contains("Voronoi point texture must be square"));
    jfa->setSizeInPixels({300, 300});
    EXPECT_TRUE(log.contains("Voronoi point texture must be a power of 2.  Texture size: 300.000000, 300.000000"));
    log.clear();
    auto consumer = std::make_shared<pix::PixVoronoiConsumerFilter>();
    consumer->setSizeInPixels({300, 300});
    EXPECT_TRUE(log.contains("Voronoi point texture must be a power of 2.  Texture size 300.000000, 300.000000"));
    log.clear();
    consumer->setSizeInPixels({64, 64});
    EXPECT_TRUE(log.lines().empty());
  }

  // The consumer paints each region with the picture's colour at its seed.
  const int size = 16;
  const Picture seeds = seedPicture(size, {{2, 3}, {13, 4}, {7, 12}, {12, 12}});
  auto jfa = std::make_shared<pix::PixJFAVoronoiFilter>();
  jfa->setSizeInPixels({size, size});
  const Picture diagram = vxtest::filters::render(jfa, seeds);
  const Picture picture = Picture::synthetic(size, size);
  auto consumer = std::make_shared<pix::PixVoronoiConsumerFilter>();
  consumer->setSizeInPixels({size, size});
  auto map = pix::PixPicture::create(diagram.toImage());
  map->addTarget(consumer, 1);
  vxtest::processAndWait(*map);
  const Picture painted = vxtest::filters::render(consumer, picture);
  map->removeAllTargets();
  Picture want(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const auto seed = namedSeed(diagram.at(x, y));
      want.at(x, y) = vxtest::filters::sample(picture, seed.first / size, seed.second / size);
    }
  EXPECT_TRUE(vxtest::filters::picturesNear(painted, want, 2));
}

}  // namespace pix_generator_test

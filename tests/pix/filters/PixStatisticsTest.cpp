// Histogram, average colour, luminosity and the average-luminance threshold,
// and the frame-delay buffer.
#include <gtest/gtest.h>

#include <atomic>

#include "pix/filters/PixAverageColor.h"
#include "pix/filters/PixAverageLuminanceThresholdFilter.h"
#include "pix/filters/PixBuffer.h"
#include "pix/filters/PixColorInvertFilter.h"
#include "pix/filters/PixHistogramFilter.h"
#include "pix/filters/PixHistogramGenerator.h"
#include "pix/filters/PixLuminosity.h"
#include "pix/filters/FilterHarness.h"

using namespace pix;
using namespace vxtest::filters;

namespace {

// Uniform grey at an 8-bit level, for example 128 becomes 128 / 255 in red, green and blue.
Picture grey(int w, int h, int level, float alpha = 1) {
  const float v = static_cast<float>(level) / 255.0f;
  return Picture(w, h, {v, v, v, alpha});
}

// A histogram is read from its middle row (y = 1): the channel value times 255, rounded, gives the
// count for that level, so any count above 255 shows as 255.
int count(const Picture& histogram, int level, int channel) {
  return static_cast<int>(std::lround(histogram.at(level, 1)[static_cast<size_t>(channel)] * 255));
}

}  // namespace

class PixStatisticsTest : public vxtest::GlTest {};

TEST_F(PixStatisticsTest, HistogramCountsEachLevelInItsColumn) {
  auto red = std::make_shared<PixHistogramFilter>(PixHistogramRed);
  // A downsampling factor of 1 counts every pixel.
  red->setDownsamplingFactor(1);
  auto h = render(red, grey(16, 16, 128));
  // One column per level from 0 to 255, and three rows.
  ASSERT_EQ(h.width, 256);
  ASSERT_EQ(h.height, 3);
  // All 16 x 16 = 256 pixels fall on level 128, one more than the largest count the channel can
  // show.
  EXPECT_EQ(count(h, 128, 0), 255);  // 256 samples saturate
  EXPECT_EQ(count(h, 127, 0), 0);
  EXPECT_EQ(count(h, 129, 0), 0);
  // Only the middle row carries counts; the outer rows stay opaque black.
  EXPECT_EQ(h.at(128, 0), (Rgba{0, 0, 0, 1}));  // outer rows keep the clear colour
  EXPECT_EQ(h.at(128, 2), (Rgba{0, 0, 0, 1}));

  // Level 0 is counted, and neighbouring levels keep to their own columns.
  Picture mixed(4, 4, {0, 0, 0, 1});
  // Rows 1 and 2 hold level 10 (8 pixels), two pixels of row 3 hold level 11, and the remaining 6
  // of the 16 stay at level 0.
  for (int x = 0; x < 4; ++x) mixed.at(x, 1) = mixed.at(x, 2) = {10 / 255.0f, 0, 0, 1};
  mixed.at(0, 3) = mixed.at(1, 3) = {11 / 255.0f, 0, 0, 1};
  h = render(red, mixed);
  EXPECT_EQ(count(h, 0, 0), 6);
  EXPECT_EQ(count(h, 10, 0), 8);
  EXPECT_EQ(count(h, 11, 0), 2);
  EXPECT_EQ(count(h, 12, 0), 0);

  // Default downsampling: one pixel in 16.
  auto sparse = std::make_shared<PixHistogramFilter>(PixHistogramRed);
  // 256 pixels yielding a count of 16 means one sample per 16 pixels.
  EXPECT_EQ(count(render(sparse, grey(16, 16, 200)), 200, 0), 16);
}

TEST_F(PixStatisticsTest, HistogramTypes) {
  Picture colour(4, 4, {50 / 255.0f, 100 / 255.0f, 150 / 255.0f, 1});
  auto rgb = std::make_shared<PixHistogramFilter>(PixHistogramRGB);
  rgb->setDownsamplingFactor(1);
  auto h = render(rgb, colour);
  // In RGB mode each channel counts its own level in its own colour channel, and nothing spills
  // into another channel's column, as the sum below checks.
  EXPECT_EQ(count(h, 50, 0), 16);
  EXPECT_EQ(count(h, 100, 1), 16);
  EXPECT_EQ(count(h, 150, 2), 16);
  EXPECT_EQ(count(h, 50, 1) + count(h, 100, 0) + count(h, 150, 0), 0);
  auto luminance = std::make_shared<PixHistogramFilter>(PixHistogramLuminance);
  luminance->setDownsamplingFactor(1);
  h = render(luminance, colour);
  const int level = static_cast<int>(0.2125f * 50 + 0.7154f * 100 + 0.0721f * 150);  // 93
  // The GPU may round the luminance to either neighbouring level, so the counts at level and level
  // + 1 are added; luminance counts appear in both the red and green channels.
  EXPECT_EQ(count(h, level, 0) + count(h, level + 1, 0), 16);
  EXPECT_EQ(count(h, level, 1) + count(h, level + 1, 1), 16);
}

TEST_F(PixStatisticsTest, HistogramOfAVariedFrameIsEveryLevelsCountSaturatingAt255) {
  // Levels counted a few times and hundreds of times, in every channel; a
  // downsampling step that does not divide the row width.
  const int w = 40, h = 30;
  Picture frame(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      frame.at(x, y) = {static_cast<float>((x * y) % 256) / 255.0f, static_cast<float>(y * 8) / 255.0f,
                        static_cast<float>(x < 20 ? 77 : x + 100) / 255.0f, 1};
  for (unsigned factor : {1u, 3u}) {
    auto filter = std::make_shared<PixHistogramFilter>(PixHistogramRGB);
    filter->setDownsamplingFactor(factor);
    const Picture histogram = render(filter, frame);
    int counts[256][3] = {};
    // Mirrors the filter's sampling: every factor-th pixel in row-major order across the whole
    // frame, ignoring row boundaries. With factor 3 and width 40 each row starts at a different
    // phase, giving 400 samples.
    for (int i = 0; i < w * h / static_cast<int>(factor); ++i) {
      const int p = i * static_cast<int>(factor);
      const Rgba& c = frame.at(p % w, p / w);
      // lround turns each channel value back into its level index.
      for (int k = 0; k < 3; ++k) ++counts[std::lround(c[static_cast<size_t>(k)] * 255)][k];
    }
    for (int level = 0; level < 256; ++level) {
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(count(histogram, level, k), std::min(counts[level][k], 255)) << level << " " << k << " " << factor;
      EXPECT_EQ(histogram.at(level, 1)[3], 1.0f);
      EXPECT_EQ(histogram.at(level, 0), (Rgba{0, 0, 0, 1}));
      EXPECT_EQ(histogram.at(level, 2), (Rgba{0, 0, 0, 1}));
    }
  }
}

// The histogram is the second target, so its frame arrives while the inverter's framebuffer is
// bound; a count at 155 (255 - 100) would mean it read the inverted output.
TEST_F(PixStatisticsTest, HistogramReadsItsOwnInputAtAnySize) {
  // The histogram is the second target of its source: when its frame arrives
  // the framebuffer bound is the first target's (an inverter).
  auto source = std::make_shared<PixFilter>();
  auto inverter = std::make_shared<PixColorInvertFilter>();
  auto histogram = std::make_shared<PixHistogramFilter>(PixHistogramRed);
  histogram->setDownsamplingFactor(1);
  source->addTarget(inverter);
  source->addTarget(histogram);
  // Frames enter at the source and the result is read from the histogram's output.
  auto h = render(source, *histogram, grey(4, 4, 100));
  EXPECT_EQ(count(h, 100, 0), 16);
  EXPECT_EQ(count(h, 155, 0), 0);
  // A larger frame later: the read-back buffer grows with it.
  h = render(source, *histogram, grey(32, 24, 60));
  // The read-back buffer holds four bytes per pixel of the latest frame: 32 x 24 x 4.
  EXPECT_EQ(histogram->samplingBufferSize(), 32u * 24u * 4u);
  // 768 samples at level 60 saturate to 255.
  EXPECT_EQ(count(h, 60, 0), 255);
}

TEST_F(PixStatisticsTest, HistogramGeneratorDrawsBars) {
  Picture histogram(256, 3, {0, 0, 0, 1});
  // Column 64 has a full red count, half green and no blue; every other column is empty.
  histogram.at(64, 1) = {1.0f, 0.5f, 0.0f, 1};
  auto generator = std::make_shared<PixHistogramGenerator>();
  auto bars = render(generator, histogram);
  // Column 64 at the bottom: red and green bars reach it; near the top only red.
  const int x = 64;
  EXPECT_NEAR(bars.at(x, 2)[0], 1, 0.01);
  EXPECT_NEAR(bars.at(x, 0)[3], 1, 0.01);
  // Column 200 has zero counts, so the output there stays transparent black.
  EXPECT_EQ(bars.at(200, 1), (Rgba{0, 0, 0, 0}));  // background where no bar reaches
}

TEST_F(PixStatisticsTest, AverageColorAndLuminosity) {
  auto average = std::make_shared<PixAverageColor>();
  Rgba got{};
  std::atomic<int> calls{0};
  // The callback receives the four channel averages and counts its calls, so the test can tell
  // whether a frame produced a result.
  average->setColorAverageProcessingFinishedBlock([&](float r, float g, float b, float a, const plat::MediaTime&) {
    got = {r, g, b, a};
    ++calls;
  });
  const Rgba colour = Picture::quantised({0.2f, 0.5f, 0.9f, 1});
  render(average, Picture(640, 480, colour));
  ASSERT_EQ(calls, 1);
  // The averaging stages and the read-back each round, so one and a half levels are allowed.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], colour[i], 1.5 / 255) << i;
  ASSERT_EQ(average->stageSizes().size(), 3u);
  EXPECT_EQ(average->stageSizes()[2], (PixSize{10, 7}));

  // A different size rebuilds the stages and the read-back buffer.
  const Rgba other = Picture::quantised({0.7f, 0.1f, 0.3f, 1});
  render(average, Picture(1024, 64, other));
  ASSERT_EQ(calls, 2);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], other[i], 1.5 / 255) << i;

  // Below 8 pixels either way: no stage, no call.
  render(average, Picture(64, 7, colour));
  EXPECT_EQ(calls, 2);

  auto luminosity = std::make_shared<PixLuminosity>();
  float level = -1;
  luminosity->setLuminosityProcessingFinishedBlock([&](float l, const plat::MediaTime&) { level = l; });
  render(luminosity, Picture(128, 96, colour));
  EXPECT_NEAR(level, luminance(colour), 1.5 / 255);
}

TEST_F(PixStatisticsTest, AverageLuminanceThresholdSplitsARamp) {
  Picture ramp(64, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) ramp.at(x, y) = Picture::quantised(Rgba{x / 63.0f, x / 63.0f, x / 63.0f, 1});
  auto threshold = std::make_shared<PixAverageLuminanceThresholdFilter>();
  EXPECT_EQ(threshold->thresholdMultiplier(), 1.0f);
  auto out = render(threshold, ramp);
  int white = 0;
  for (int x = 0; x < 64; ++x) white += out.at(x, 8)[0] > 0.5f;
  // At multiplier 1 the threshold is the ramp's average luminance, about one half, so about half
  // the columns turn white.
  EXPECT_NEAR(white, 32, 2);
  threshold->setThresholdMultiplier(0.5f);
  out = render(threshold, ramp);
  white = 0;
  for (int x = 0; x < 64; ++x) white += out.at(x, 8)[0] > 0.5f;
  // Halving the multiplier halves the threshold to about a quarter, leaving about 48 of the 64
  // columns white.
  EXPECT_NEAR(white, 48, 2);
}

TEST_F(PixStatisticsTest, BufferDelaysFrames) {
  auto buffer = std::make_shared<PixBuffer>();
  auto sink = std::make_shared<PixFilter>();
  buffer->addTarget(sink);
  const Rgba colours[3] = {Picture::quantised({1, 0, 0, 1}), Picture::quantised({0, 1, 0, 1}),
                           Picture::quantised({0, 0, 1, 1})};
  // Each call pushes one flat colour through the buffer and reads the sink, whose output is the
  // frame the buffer held back.
  auto frame = [&](int i) { return render(buffer, *sink, Picture(4, 4, colours[i])); };
  // The first frame finds an empty texture.
  EXPECT_EQ(frame(0).at(1, 1)[0], 0.0f);
  // With the default size each frame comes out one call late.
  EXPECT_EQ(frame(1).at(1, 1), colours[0]);
  EXPECT_EQ(frame(2).at(1, 1), colours[1]);

  buffer->setBufferSize(0);
  // A size of 0 is raised to 1.
  EXPECT_EQ(buffer->bufferSize(), 1u);
  buffer->setBufferSize(3);
  EXPECT_EQ(buffer->textureCount(), 3u);
  frame(0);
  frame(1);
  frame(2);
  // Three textures make the output three calls late: this call returns the colour fed three calls
  // earlier.
  EXPECT_EQ(frame(0).at(1, 1), colours[0]);  // three frames later
  EXPECT_EQ(frame(1).at(1, 1), colours[1]);
  buffer->setBufferSize(1);
  // Shrinking the buffer leaves just one texture.
  EXPECT_EQ(buffer->textureCount(), 1u);
}

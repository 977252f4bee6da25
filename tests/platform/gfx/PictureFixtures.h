#pragma once
// Picture files written at test time with libpng's and libjpeg's own
// writers, from samples the test chose, so the samples themselves are the
// reference a decoder is held to.

#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

// PNG colour types as IHDR numbers them.
enum class PngColour : int { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct PngFixture {
  PngColour colour = PngColour::Rgb;
  int depth = 8;
  bool interlaced = false;
  int width = 1, height = 1;
  bool transparentColour = false;  // a tRNS chunk (grey, RGB: one colour; palette: alphas)
  enum class ColourChunk : int { None, Srgb, Gamma045, GammaLinear } chunk = ColourChunk::None;
  uint32_t seed = 1;
};

// A PNG of `f` with seeded samples, and what each pixel holds as straight
// 8-bit RGBA in sRGB (16-bit samples rounded to 8 bits; a linear gAMA file's
// samples raised to 1/2.2).
struct PngPicture {
  std::string bytes;
  std::vector<uint8_t> rgba;
};
PngPicture makePng(const PngFixture& f);
std::string describe(const PngFixture& f);

enum class JpegForm : int { Baseline, Progressive, Grey, AdobeCmyk, PlainCmyk, Ycck };

// A JPEG of a smooth seeded picture in `form`, and the picture's straight
// RGBA (opaque; grey for the grey form).
struct JpegPicture {
  std::string bytes;
  std::vector<uint8_t> rgba;
};
JpegPicture makeJpeg(JpegForm form, int width, int height, uint32_t seed = 1);
const char* nameOf(JpegForm form);

}  // namespace vxtest

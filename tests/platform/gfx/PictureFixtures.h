#pragma once
// Picture files written at test time with libpng's and libjpeg's own
// writers, from samples the test chose, so the samples themselves are the
// reference a decoder is held to.

#include <cstdint>
#include <string>
#include <vector>

#include "support/gfx/PngChunks.h"

namespace vxtest {

struct PngFixture {
  PngColour colour = PngColour::Rgb;
  int depth = 8;
  bool interlaced = false;
  int width = 1, height = 1;
  bool transparentColour = false;  // a tRNS chunk (grey, RGB: one colour; palette: alphas)
  enum class ColourChunk : int { None, Srgb, Gamma045, GammaLinear } chunk = ColourChunk::None;
  // Rows unfiltered in deflate's stored blocks: each sample's byte stands
  // in the file as it is.
  bool stored = false;
  // For a palette: fewer colours than the depth allows (0: as many), the
  // pixels drawn from those; with `lastPixelPastPalette` the last pixel is
  // the first index past them (expected as opaque black).
  int paletteColours = 0;
  bool lastPixelPastPalette = false;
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

// ManyScans is progressive with a scan for each coefficient of each
// component and each of its two bits of precision: 379 scans, every one of
// them valid.
enum class JpegForm : int {
  Baseline,
  Progressive,
  Grey,
  AdobeCmyk,
  PlainCmyk,
  Ycck,
  Arithmetic,
  ArithmeticProgressive,
  ManyScans
};

// A JPEG of a smooth seeded picture in `form`, and the picture's straight
// RGBA (opaque; grey for the grey form).
struct JpegPicture {
  std::string bytes;
  std::vector<uint8_t> rgba;
};
JpegPicture makeJpeg(JpegForm form, int width, int height, uint32_t seed = 1);
const char* nameOf(JpegForm form);

// A zlib stream holding `raw` in deflate's stored blocks, with its Adler-32;
// and the bytes such a stream holds (a PngFixture written `stored`).
std::string storedZlibStream(const std::string& raw);
std::string storedZlibContents(const std::string& stream);
// `png` whose IHDR claims `width` x `height` (its checksum made to match),
// its data unchanged.
std::string pngClaimingSize(std::string png, uint32_t width, uint32_t height);
// `jpeg` whose frame header claims `width` x `height`, its data unchanged.
std::string jpegClaimingSize(std::string jpeg, uint16_t width, uint16_t height);
// `jpeg` (one sequential scan) as a file that gives its height only after
// the scan: a frame header of height 0 and a DNL marker before the end.
std::string jpegWithHeightAfterScan(std::string jpeg);
// `jpeg` with an Exif block (in either byte order) giving `orientation`,
// right after its start-of-image marker.
std::string withExifOrientation(const std::string& jpeg, int orientation, bool bigEndian);
// The offset of the `n`th (from 0) start-of-scan marker of `jpeg`.
size_t nthScan(const std::string& jpeg, int n);

}  // namespace vxtest

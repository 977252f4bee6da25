/*
 * Builds PNG and JPEG test files in memory with libpng and libjpeg, each paired with the RGBA
 * bytes a correct decoder should produce. Both makers draw from a seeded mt19937, so a fixture is
 * the same on every run. The expected pixels are computed first and then encoded, through a libpng
 * write callback into a std::string or a libjpeg memory destination. The remaining helpers patch
 * such files at the byte level: they fake a declared size, move a JPEG's height after its scan,
 * insert an Exif orientation, find a scan, or build and unpack stored zlib streams. A patcher that
 * cannot find what it patches aborts the process.
 */
#include "PictureFixtures.h"

#include <png.h>
#include <stdio.h>  // before jpeglib.h, which needs FILE

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace vxtest {

namespace {

// Whole-sample rounding of a 16-bit sample to 8 bits: v * 255 / 65535.
uint8_t to8(unsigned v16) { return static_cast<uint8_t>((v16 * 255 + 32767) / 65535); }

// Returns samples per pixel; a palette pixel is one index. The trailing return is reached only for
// a value outside the enumerators.
int channelsOf(PngColour c) {
  switch (c) {
    case PngColour::Grey:
    case PngColour::Palette: return 1;
    case PngColour::GreyAlpha: return 2;
    case PngColour::Rgb: return 3;
    case PngColour::Rgba: return 4;
  }
  return 0;
}

// A fixture the writer refuses is a mistake in the test itself.
[[noreturn]] void onWriteError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "PictureFixtures: libpng refused the fixture: %s\n", message);
  // libpng's error callback must not return. makePng sets up no setjmp, so aborting is the way
  // out.
  std::abort();
}
// Writer warnings are dropped so they do not reach the test's output.
void onWriteWarning(png_structp, png_const_charp) {}
// The io pointer is the std::string handed to png_set_write_fn, so the encoded file builds up in
// memory. flushNothing exists because nothing is buffered elsewhere.
void appendBytes(png_structp png, png_bytep data, size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
void flushNothing(png_structp) {}

// Packs samples of `depth` bits big-endian into a PNG row.
std::vector<uint8_t> packRow(const std::vector<unsigned>& samples, int depth) {
  std::vector<uint8_t> row;
  if (depth == 16) {
    for (unsigned s : samples) {
      row.push_back(static_cast<uint8_t>(s >> 8));
      row.push_back(static_cast<uint8_t>(s));
    }
  } else if (depth == 8) {
    for (unsigned s : samples) row.push_back(static_cast<uint8_t>(s));
  } else {
    // At depth 4 two samples share a byte: sample 0 is shifted by 4 into the high nibble and
    // sample 1 by 0. Five samples need 3 bytes, and the last low nibble stays zero.
    const size_t perByte = 8 / size_t(depth);
    row.assign((samples.size() + perByte - 1) / perByte, 0);
    for (size_t i = 0; i < samples.size(); ++i)
      row[i / perByte] |= static_cast<uint8_t>(samples[i] << (8 - depth * int(i % perByte + 1)));
  }
  return row;
}

}  // namespace

std::string describe(const PngFixture& f) {
  // int(f.colour) is also passed to png_set_IHDR as the colour type, so kColours is indexed by
  // that number. The "?" entries fill 1 and 5, which no enumerator here uses.
  static const char* const kColours[] = {"grey", "?", "rgb", "palette", "grey+alpha", "?", "rgba"};
  static const char* const kChunks[] = {"", " sRGB", " gAMA 1/2.2", " gAMA 1"};
  return std::string(kColours[int(f.colour)]) + " " + std::to_string(f.depth) + "-bit" +
         (f.interlaced ? " Adam7" : "") + (f.transparentColour ? " tRNS" : "") + kChunks[int(f.chunk)] + " " +
         std::to_string(f.width) + "x" + std::to_string(f.height);
}

PngPicture makePng(const PngFixture& f) {
  std::mt19937 random(f.seed);
  // The largest sample the depth holds: 1 at depth 1, 15 at depth 4, 65535 at depth 16.
  const unsigned top = (1u << f.depth) - 1;
  const int channels = channelsOf(f.colour);
  // A palette of every index the depth allows, some of it translucent.
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;
  if (f.colour == PngColour::Palette) {
    // A positive paletteColours gives a short palette. Otherwise every index the depth allows gets
    // a colour, e.g. 16 at depth 4.
    const unsigned colours = f.paletteColours > 0 ? unsigned(f.paletteColours) : top + 1;
    for (unsigned i = 0; i < colours; ++i)
      palette.push_back({png_byte(random() & 255), png_byte(random() & 255), png_byte(random() & 255)});
    // Only the first top/2 + 1 entries get an alpha, with entry 0 fully clear. Later entries stay
    // opaque because the expected alpha below defaults to 255 past paletteAlpha's size.
    if (f.transparentColour)
      for (unsigned i = 0; i <= top / 2; ++i) paletteAlpha.push_back(png_byte(i == 0 ? 0 : random() & 255));
  }
  std::vector<std::vector<unsigned>> samples(size_t(f.height));
  for (auto& row : samples)
    for (int i = 0; i < f.width * channels; ++i)
      row.push_back(palette.empty() ? random() & top : unsigned(random() % palette.size()));
  // One past the last entry: with 5 colours the last pixel's index is 5.
  if (f.lastPixelPastPalette) samples.back().back() = unsigned(palette.size());
  // The transparent colour is the first pixel's, so at least one pixel has it.
  png_color_16 transparent{};
  // The transparent colour copies the first pixel's raw samples, and the comparisons below use raw
  // samples too, so only exact matches turn clear.
  if (f.transparentColour && f.colour == PngColour::Grey) transparent.gray = png_uint_16(samples[0][0]);
  if (f.transparentColour && f.colour == PngColour::Rgb) {
    transparent.red = png_uint_16(samples[0][0]);
    transparent.green = png_uint_16(samples[0][1]);
    transparent.blue = png_uint_16(samples[0][2]);
  }

  PngPicture out;
  // Used only for a gAMA 1 file, whose samples are linear. For example 0.5 maps to 255 ×
  // 0.5^(1/2.2) ≈ 186.07, which rounds to 186.
  auto fromLinear = [](double unit) { return uint8_t(std::lround(255 * std::pow(unit, 1 / 2.2))); };
  auto eightBit = [&](unsigned s) -> uint8_t {
    const double unit = double(s) / top;
    if (f.chunk == PngFixture::ColourChunk::GammaLinear) return fromLinear(unit);
    // Lower depths scale to the full 8-bit range: a depth-4 sample of 7 gives 7 × 255 / 15 = 119.
    return f.depth == 16 ? to8(s) : uint8_t(s * 255 / top);
  };
  // A palette's colours are 8-bit whatever the depth of its indices.
  auto paletteSample = [&](png_byte c) -> uint8_t {
    return f.chunk == PngFixture::ColourChunk::GammaLinear ? fromLinear(c / 255.0) : c;
  };
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const unsigned* s = &samples[size_t(y)][size_t(x) * size_t(channels)];
      uint8_t r = 0, g = 0, b = 0, a = 255;
      switch (f.colour) {
        case PngColour::Grey:
          r = g = b = eightBit(s[0]);
          if (f.transparentColour && s[0] == transparent.gray) a = 0;
          break;
        case PngColour::GreyAlpha:
          r = g = b = eightBit(s[0]);
          // Alpha is never gamma-adjusted, only narrowed at depth 16.
          a = f.depth == 16 ? to8(s[1]) : uint8_t(s[1]);
          break;
        case PngColour::Rgb:
          r = eightBit(s[0]), g = eightBit(s[1]), b = eightBit(s[2]);
          if (f.transparentColour && s[0] == transparent.red && s[1] == transparent.green && s[2] == transparent.blue)
            a = 0;
          break;
        case PngColour::Rgba:
          r = eightBit(s[0]), g = eightBit(s[1]), b = eightBit(s[2]);
          a = f.depth == 16 ? to8(s[3]) : uint8_t(s[3]);
          break;
        case PngColour::Palette:
          // An index past the palette keeps opaque black as its expected colour.
          if (s[0] < palette.size()) {
            r = paletteSample(palette[s[0]].red);
            g = paletteSample(palette[s[0]].green);
            b = paletteSample(palette[s[0]].blue);
          }
          if (s[0] < paletteAlpha.size()) a = paletteAlpha[s[0]];
          break;
      }
      // Expected pixels are row-major, 4 bytes each.
      out.rgba.insert(out.rgba.end(), {r, g, b, a});
    }

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onWriteError, onWriteWarning);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out.bytes, appendBytes, flushNothing);
  // The enum value doubles as PNG's colour-type number, and depth is taken as given, so the pair
  // must be one PNG allows.
  png_set_IHDR(png, info, png_uint_32(f.width), png_uint_32(f.height), f.depth, int(f.colour),
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (f.colour == PngColour::Palette) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  // libpng's writer refuses what its reader should: a pixel past the palette.
  if (f.lastPixelPastPalette) png_set_check_for_invalid_index(png, 0);
  if (!paletteAlpha.empty()) png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
  // Grey and RGB files carry a single transparent colour rather than a table.
  if (f.transparentColour && f.colour != PngColour::Palette) png_set_tRNS(png, info, nullptr, 0, &transparent);
  if (f.chunk == PngFixture::ColourChunk::Srgb) png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // libpng's fixed-point gamma is scaled by 100000: 45455 is 1/2.2, and 100000 is 1.
  if (f.chunk == PngFixture::ColourChunk::Gamma045) png_set_gAMA_fixed(png, info, 45455);
  if (f.chunk == PngFixture::ColourChunk::GammaLinear) png_set_gAMA_fixed(png, info, 100000);
  // Compression level 0 with no filtering makes the image data's deflate stream hold the rows as
  // stored blocks.
  if (f.stored) {
    png_set_compression_level(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_write_info(png, info);
  std::vector<std::vector<uint8_t>> rows;
  for (const auto& row : samples) rows.push_back(packRow(row, f.depth));
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());  // all passes of an interlaced file
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Indexed by int(form), so the names must stay in JpegForm's order.
const char* nameOf(JpegForm form) {
  static const char* const kNames[] = {"baseline",   "progressive",           "grey",
                                       "Adobe CMYK", "plain CMYK",            "YCCK",
                                       "arithmetic", "arithmetic progressive", "many scans"};
  return kNames[int(form)];
}

JpegPicture makeJpeg(JpegForm form, int width, int height, uint32_t seed) {
  // A smooth picture: JPEG keeps it within a few levels at full quality.
  std::mt19937 random(seed);
  const double base[3] = {double(40 + random() % 60), double(90 + random() % 60), double(140 + random() % 60)};
  JpegPicture out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t c[3];
      for (int k = 0; k < 3; ++k)
        c[k] = uint8_t(std::lround(base[k] + 60 * std::sin((x + 7 * k) / 40.0) * std::cos((y + 3 * k) / 30.0)));
      // A grey file encodes one channel, so the expected pixel is made grey to match.
      if (form == JpegForm::Grey) c[1] = c[2] = c[0];
      out.rgba.insert(out.rgba.end(), {c[0], c[1], c[2], 255});
    }

  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer; it is copied out and freed only after compression ends.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  const bool fourColour = form == JpegForm::AdobeCmyk || form == JpegForm::PlainCmyk || form == JpegForm::Ycck;
  cinfo.input_components = form == JpegForm::Grey ? 1 : fourColour ? 4 : 3;
  cinfo.in_color_space = form == JpegForm::Grey ? JCS_GRAYSCALE : fourColour ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // The input stays CMYK; only the stored colour space becomes YCCK.
  if (form == JpegForm::Ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
  if (form == JpegForm::PlainCmyk) cinfo.write_Adobe_marker = FALSE;
  if (form == JpegForm::Progressive || form == JpegForm::ArithmeticProgressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = form == JpegForm::Arithmetic || form == JpegForm::ArithmeticProgressive;
  // The DC of every component at once, then each component's coefficients
  // one at a time, first to within a step of two, then refined.
  std::vector<jpeg_scan_info> scans;
  if (form == JpegForm::ManyScans) {
    // One DC scan, then 63 coefficients × 3 components × 2 passes, for 379 scans in all, well past
    // the 100 that the budget test expects to be refused.
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int c = 0; c < 3; ++c)
      for (int k = 1; k < 64; ++k) {
        scans.push_back({1, {c, 0, 0, 0}, k, k, 0, 1});
        scans.push_back({1, {c, 0, 0, 0}, k, k, 1, 0});
      }
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
  }
  // Quality 100 with baseline forced keeps the decoded pixels close to the expected ones.
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* in = &out.rgba[size_t(cinfo.next_scanline) * size_t(width) * 4];
    for (int x = 0; x < width; ++x) {
      const uint8_t* px = in + size_t(x) * 4;
      if (form == JpegForm::Grey) {
        row[size_t(x)] = px[0];
      } else if (!fourColour) {
        for (int k = 0; k < 3; ++k) row[size_t(x) * 3 + k] = px[k];
      } else {
        // The inks of the colour: black takes the darkness all three share.
        const int k = 255 - std::max({px[0], px[1], px[2]});
        uint8_t ink[4] = {0, 0, 0, uint8_t(k)};
        for (int c = 0; c < 3 && k < 255; ++c) ink[c] = uint8_t(std::lround(255.0 * (255 - px[c] - k) / (255 - k)));
        // Adobe's files (and every YCCK one) store the inks inverted.
        const bool inverted = form != JpegForm::PlainCmyk;
        for (int c = 0; c < 4; ++c) row[size_t(x) * 4 + c] = inverted ? uint8_t(255 - ink[c]) : ink[c];
      }
    }
    unsigned char* rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  out.bytes.assign(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace vxtest

namespace vxtest {

// Each stored block is a final-flag byte, a little-endian length, its ones' complement, then up to
// 65535 raw bytes. 70000 bytes become blocks of 65535 and 4465. The do-while emits one final empty
// block for empty input.
std::string storedZlibStream(const std::string& raw) {
  std::string out = "\x78\x01";
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    out.push_back(char(at + n == raw.size() ? 1 : 0));
    out.push_back(char(n & 0xff));
    out.push_back(char(n >> 8));
    out.push_back(char(~n & 0xff));
    out.push_back(char((~n >> 8) & 0xff));
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32 over the raw bytes, the zlib trailer written after the blocks.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  appendBigEndian32(out, (b << 16) | a);
  return out;
}

// Undoes storedZlibStream for stored blocks only. It skips the 2-byte header, ignores each block's
// complement and the checksum, and stops at the final block or when fewer than 5 bytes remain.
std::string storedZlibContents(const std::string& stream) {
  std::string raw;
  for (size_t at = 2; at + 5 <= stream.size();) {
    const bool last = (stream[at] & 1) != 0;
    const size_t n = uint8_t(stream[at + 1]) | (size_t(uint8_t(stream[at + 2])) << 8);
    raw.append(stream, at + 5, n);
    at += 5 + n;
    if (last) break;
  }
  return raw;
}

std::string pngClaimingSize(std::string png, uint32_t width, uint32_t height) {
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + size_t(i)] = char(v >> (24 - 8 * i));
  };
  put32(16, width);
  put32(20, height);
  // The header chunk's checksum is rewritten over bytes 12 to 28, its type and 13 data bytes, so a
  // reader checking it accepts the new size.
  put32(29, pngChunkCrc(png.substr(12, 17)));
  return png;
}

namespace {

// Where the first frame header starts: SOF0 to SOF15 but DHT (C4), JPG (C8)
// and DAC (CC). Its height is at +5, its width at +7.
size_t frameHeaderAt(const std::string& jpeg) {
  // The search starts after the first two bytes, and it requires at + 9 to be inside the file so
  // that the width bytes at +7 and +8 exist.
  for (size_t at = 2; at + 9 < jpeg.size(); ++at) {
    const unsigned char prefix = static_cast<unsigned char>(jpeg[at]), code = static_cast<unsigned char>(jpeg[at + 1]);
    if (prefix == 0xff && code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc) return at;
  }
  std::fprintf(stderr, "PictureFixtures: no frame header to patch\n");
  std::abort();
}

}  // namespace

std::string jpegClaimingSize(std::string jpeg, uint16_t width, uint16_t height) {
  const size_t at = frameHeaderAt(jpeg);
  jpeg[at + 5] = char(height >> 8), jpeg[at + 6] = char(height & 0xff);
  jpeg[at + 7] = char(width >> 8), jpeg[at + 8] = char(width & 0xff);
  return jpeg;
}

std::string jpegWithHeightAfterScan(std::string jpeg) {
  const size_t frame = frameHeaderAt(jpeg);
  const std::string height = jpeg.substr(frame + 5, 2);
  // The frame header's height becomes 0, and the saved height bytes are appended in a short
  // segment just before the end marker.
  jpeg[frame + 5] = jpeg[frame + 6] = 0;
  if (jpeg.compare(jpeg.size() - 2, 2, "\xff\xd9") != 0) {
    std::fprintf(stderr, "PictureFixtures: no end marker\n");
    std::abort();
  }
  return jpeg.substr(0, jpeg.size() - 2) + std::string("\xff\xdc\x00\x04", 4) + height + "\xff\xd9";
}

std::string withExifOrientation(const std::string& jpeg, int orientation, bool bigEndian) {
  auto put16 = [&](std::string& out, unsigned v) {
    if (bigEndian) out += {char(v >> 8), char(v & 0xff)};
    else out += {char(v & 0xff), char(v >> 8)};
  };
  auto put32 = [&](std::string& out, uint32_t v) {
    put16(out, bigEndian ? v >> 16 : v & 0xffff);
    put16(out, bigEndian ? v & 0xffff : v >> 16);
  };
  // An entry whose value fits in its four bytes: a short, then padding.
  auto putShortEntry = [&](std::string& out, unsigned tag, unsigned value) {
    put16(out, tag);
    put16(out, 3);
    put32(out, 1);
    put16(out, value);
    put16(out, 0);
  };
  // A TIFF header, then one directory: a resolution unit before the
  // orientation, so the reader walks past an entry, and no next directory.
  std::string tiff = bigEndian ? "MM" : "II";
  put16(tiff, 42);
  // The TIFF header is 8 bytes, so the directory starts at offset 8. Two 12-byte entries and a
  // zero next-directory offset make the TIFF part 38 bytes, the body 44, and the segment length
  // 46.
  put32(tiff, 8);
  put16(tiff, 2);
  putShortEntry(tiff, 0x0128, 2);
  putShortEntry(tiff, 0x0112, unsigned(orientation));
  put32(tiff, 0);
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  const size_t length = body.size() + 2;
  // The segment goes right after the first two bytes of the file, and its big-endian length counts
  // its own two bytes.
  return jpeg.substr(0, 2) + "\xff\xe1" + char(length >> 8) + char(length & 0xff) + body + jpeg.substr(2);
}

size_t nthScan(const std::string& jpeg, int n) {
  size_t at = 0;
  for (int i = 0; i <= n; ++i) {
    // The search after the first match begins 2 bytes on, so each match is a new one; n is counted
    // from 0.
    at = jpeg.find("\xff\xda", i == 0 ? 0 : at + 2);
    if (at == std::string::npos) {
      std::fprintf(stderr, "PictureFixtures: the file has no scan %d\n", n);
      std::abort();
    }
  }
  return at;
}

}  // namespace vxtest

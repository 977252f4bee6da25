#include "platform/gfx/detail/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/detail/PictureBudget.h"
#include "platform/gfx/detail/PngPreinflate.h"
#include "platform/gfx/detail/Premultiply.h"

// libpng's simplified reader is not used: in the libpng of Debian 12 it
// decodes 16-bit interlaced files to wrong pixels, and it takes the samples
// of a 16-bit file with no colour chunk as linear light. The row reader here
// does neither. libpng reports errors by longjmp, so every call that can
// fail sits in a small function of its own that holds no C++ object across
// the jump.

namespace plat::detail {

namespace {

uint32_t readBigEndian32(const std::string& bytes, size_t at) {
  auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
  return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

// The header held to the decode budget before libpng reads it: the size
// IHDR claims, and whether the compressed image data can hold it. Deflate
// expands at most 1032 times (258-byte matches at two bits each), so the
// IDAT chunks bound the rows they can inflate to; a header that claims more
// is refused before a pixel is allocated. Reads only the bytes; a file
// without a readable IHDR is left to libpng to refuse.
std::optional<Error> checkPngBudget(const std::string& bytes) {
  constexpr uint64_t kMaxInflation = 1032;
  if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) return std::nullopt;
  const uint64_t width = readBigEndian32(bytes, 16), height = readBigEndian32(bytes, 20);
  if (auto outside = checkPictureSize(width, height)) return outside;
  const unsigned depth = static_cast<unsigned char>(bytes[24]), colourType = static_cast<unsigned char>(bytes[25]);
  const unsigned channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  // Filter bytes and interlacing only add to the rows: this is a lower bound.
  const uint64_t rows = height * ((width * channels * depth + 7) / 8);
  uint64_t data = 0;
  bool ended = false;
  for (size_t pos = 8; pos + 8 <= bytes.size();) {
    const uint64_t length = readBigEndian32(bytes, pos);
    const uint64_t available = bytes.size() - pos - 8;
    if (bytes.compare(pos + 4, 4, "IDAT") == 0) data += std::min(length, available);
    if (bytes.compare(pos + 4, 4, "IEND") == 0) ended = true;
    if (length + 4 > available) break;
    pos += 12 + length;
  }
  if ((data + 1) * kMaxInflation >= rows) return std::nullopt;
  return ended ? pictureDataTooShort(width, height) : pictureCutShort();
}

// What the callbacks share with the reader.
struct PngSource {
  PieceReader bytes;                  // the file, or the file with its image data inflated ahead
  const std::string* name = nullptr;  // what the log calls the picture
  std::string message;  // libpng's last error
  bool ranOut = false;  // the bytes ended before libpng had what it read for
  bool quiet = false;   // a second reading of what was read and logged before
};

void logPngLine(const PngSource& source, const std::string& text) {
  Log::write("Image: " + *source.name + ": PNG: " + text);
}

void onPngError(png_structp png, png_const_charp message) {
  static_cast<PngSource*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp png, png_const_charp message) {
  const auto& source = *static_cast<PngSource*>(png_get_error_ptr(png));
  if (!source.quiet) logPngLine(source, message);
}

void readPngBytes(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->bytes.read(out, count) < count) {
    source->ranOut = true;
    png_error(png, "the file ends before the picture does");
  }
}

// The refusal for a read libpng gave up on, its own words in the log.
Error pngRefusal(const PngSource& source) {
  logPngLine(source, source.message);
  return source.ranOut ? pictureCutShort() : pictureDamaged();
}

// How a palette file's rows come out of libpng: as one palette index a
// byte, for PaletteLookup to colour, or coloured by libpng, which colours an
// index past the palette opaque black without a word.
enum class PaletteRows : int { Indices, Colours };

// Reads the header and asks for 8-bit sRGB RGBA rows with straight alpha
// (or palette indices).
bool readPngHeader(png_structp png, png_infop info, PaletteRows paletteRows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  // The output is sRGB; a file without gAMA, sRGB, iCCP or cHRM is taken to
  // be sRGB already (no conversion), one with a gAMA chunk is converted.
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && paletteRows == PaletteRows::Indices) {
    png_set_packing(png);
  } else {
    png_set_expand(png);  // palette, grey below 8 bits and tRNS to 8-bit channels with alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool readPngRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool readPngRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

// A palette file's colours, premultiplied BGRA as Cairo keeps them, looked
// up for each index; an index past the palette's last colour has none, and
// the largest index seen says whether one came.
class PaletteLookup {
 public:
  // The colours from a reader that read the header for coloured rows
  // (libpng corrects them for a gAMA chunk only then), their alphas from
  // one that read it for indices (the other has made them a channel).
  PaletteLookup(png_structp colourPng, png_infop colourInfo, png_structp png, png_infop info) {
    png_colorp palette = nullptr;
    png_get_PLTE(colourPng, colourInfo, &palette, &colours_);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (!png_get_valid(png, info, PNG_INFO_tRNS) || !png_get_tRNS(png, info, &alphas, &alphaCount, nullptr))
      alphaCount = 0;
    for (int i = 0; i < colours_; ++i) {
      const uint8_t a = i < alphaCount ? alphas[i] : 255;
      pixels_[size_t(i)] = premultipliedBgra((uint32_t(a) << 24) | (uint32_t(palette[i].blue) << 16) |
                                             (uint32_t(palette[i].green) << 8) | palette[i].red);
    }
  }

  // Colours a row in place. Its indices, one a byte, fill the last quarter
  // of the row's memory, so each pixel written lies before the indices
  // still to be read.
  void colour(uint8_t* row, png_uint_32 width) {
    const uint8_t* indices = row + size_t(width) * 3;
    for (png_uint_32 x = 0; x < width; ++x) {
      const uint8_t index = indices[x];
      largest_ = std::max(largest_, int(index));
      std::memcpy(row + size_t(x) * 4, &pixels_[index], 4);
    }
  }

  // What the log says of a file with an index past the palette; none when
  // every index named a colour.
  std::optional<std::string> overrun() const {
    if (largest_ < colours_) return std::nullopt;
    return "a pixel's palette index " + std::to_string(largest_) + " is past the palette's " +
           std::to_string(colours_) + " colours";
  }

 private:
  uint32_t pixels_[256] = {};
  int colours_ = 0;
  int largest_ = 0;
};

bool readPngEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, nullptr);
  return true;
}

// Whether the reader gets the file as it is or with its image data
// inflated ahead (PngPreinflate.h).
enum class ImageData : int { AsFiled, Preinflated };

// Owns libpng's read and info structures.
class PngReader {
 public:
  PngReader(PngSource& source, ImageData imageData) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onPngError, onPngWarning);
    if (png_) info_ = png_create_info_struct(png_);
    if (info_) {
      png_set_read_fn(png_, &source, readPngBytes);
      // An ancillary chunk's mistakes are worth a warning, not the picture.
      png_set_benign_errors(png_, 1);
      if (imageData == ImageData::Preinflated) {
        // Checked before: the critical chunks' CRC-32s (the stored IDATs
        // have none) and the stream's Adler-32. Ancillary chunks as before.
        png_set_crc_action(png_, PNG_CRC_QUIET_USE, PNG_CRC_NO_CHANGE);
        png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
      }
    }
  }
  ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  bool made() const { return info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// How much of the file libpng is handed. libpng allocates an ancillary
// chunk's whole claimed length (text, Exif, suggested palettes) before it
// reads a byte of it, so a file of a few bytes could cost gigabytes. No
// chunk holds more than the file has left: the file is handed over only up
// to the first ancillary chunk that claims more, and libpng finds it cut
// short there, as it would have after the allocation. Critical chunks are
// read into buffers of their own size, image data piece by piece.
size_t pngReadableLength(const std::string& bytes) {
  for (size_t pos = 8; pos + 8 <= bytes.size();) {
    const uint64_t length = readBigEndian32(bytes, pos);
    const uint64_t left = bytes.size() - pos - 8;
    const bool ancillary = (static_cast<unsigned char>(bytes[pos + 4]) & 0x20) != 0;
    if (ancillary && length > left) return pos;
    if (bytes.compare(pos + 4, 4, "IEND") == 0 || length + 4 > left) break;
    pos += 12 + length;
  }
  return bytes.size();
}

}  // namespace

Result<std::shared_ptr<Image>> decodePNG(const std::string& bytes, const std::string& name, double scale, PngRoad road) {
  static_assert(std::endian::native == std::endian::little, "PngCodec: rows are decoded in little-endian pixel order");
  if (auto refused = checkPngBudget(bytes)) return *refused;
  const std::string_view file = std::string_view(bytes).substr(0, pngReadableLength(bytes));
  const auto preinflated = road == PngRoad::InflateAhead ? PreinflatedPng::from(file) : nullptr;
  const ImageData imageData = preinflated ? ImageData::Preinflated : ImageData::AsFiled;
  auto fileBytes = [&] { return preinflated ? preinflated->reader() : PieceReader({file}); };
  PngSource source;
  source.bytes = fileBytes();
  source.name = &name;
  PngReader reader(source, imageData);
  if (!reader.made()) return pictureNoMemory();
  if (!readPngHeader(reader.png(), reader.info(), PaletteRows::Indices)) return pngRefusal(source);
  const png_uint_32 width = png_get_image_width(reader.png(), reader.info());
  const png_uint_32 height = png_get_image_height(reader.png(), reader.info());
  if (auto outside = checkPictureSize(width, height)) return *outside;
  std::optional<PaletteLookup> palette;
  if (png_get_color_type(reader.png(), reader.info()) == PNG_COLOR_TYPE_PALETTE) {
    // The colours come from a second reading of the header only.
    PngSource colourSource = source;
    colourSource.bytes = fileBytes();
    colourSource.quiet = true;
    PngReader colourReader(colourSource, imageData);
    if (!colourReader.made()) return pictureNoMemory();
    if (!readPngHeader(colourReader.png(), colourReader.info(), PaletteRows::Colours)) return pngRefusal(colourSource);
    palette.emplace(colourReader.png(), colourReader.info(), reader.png(), reader.info());
  }
  VX_ASSERT(png_get_rowbytes(reader.png(), reader.info()) == size_t(width) * (palette ? 1 : 4),
            "PngCodec: rows are neither BGRA nor palette indices");
  auto image = Image::tryCreateUncleared(static_cast<int>(width), static_cast<int>(height), scale);
  if (!image) return pictureNoMemory();
  std::vector<png_bytep> rows(height);
  uint8_t* pixels = image->mutableData();
  // Palette indices arrive in the last quarter of each row (PaletteLookup).
  const size_t indicesAt = palette ? size_t(width) * 3 : 0;
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + size_t(y) * size_t(image->stride()) + indicesAt;
  auto finishRow = [&](png_uint_32 y) {
    if (palette) palette->colour(rows[y] - indicesAt, width);
    else premultiplyRgbaToBgra(rows[y], width);
  };
  // A plain file's rows are finished as each arrives, still in the cache;
  // an interlaced file's rows are whole only after the last pass.
  if (png_get_interlace_type(reader.png(), reader.info()) == PNG_INTERLACE_NONE) {
    for (png_uint_32 y = 0; y < height; ++y) {
      if (!readPngRow(reader.png(), rows[y])) return pngRefusal(source);
      finishRow(y);
    }
  } else {
    if (!readPngRows(reader.png(), rows.data())) return pngRefusal(source);
    for (png_uint_32 y = 0; y < height; ++y) finishRow(y);
  }
  if (auto overrun = palette ? palette->overrun() : std::nullopt) {
    logPngLine(source, *overrun);
    return pictureDamaged();
  }
  if (!readPngEnd(reader.png()))
    logPngLine(source, "the picture is whole but the file after it is not (" + source.message + ")");
  image->markDirty();
  return image;
}

}  // namespace plat::detail

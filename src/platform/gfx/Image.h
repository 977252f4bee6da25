#pragma once
// A bitmap image: premultiplied 32-bit pixels in Cairo's ARGB32 layout
// (bytes B, G, R, A on little-endian machines), with a point scale (2 for
// "@2x" artwork). Backed by a Cairo image surface so it can be drawn and
// drawn into. Decoding and encoding of PNG and JPEG are here too.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Result.h"
#include "platform/gfx/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace plat {

inline constexpr const char* kImageErrorDomain = "VXImageErrorDomain";
// Codes of kImageErrorDomain. A refusal's description is a sentence a
// person can read; the log line that goes with it names the file.
enum ImageError : long {
  ImageErrorUnknownFormat = 1,  // no bytes, or neither PNG nor JPEG
  ImageErrorDamaged = 2,        // cut short, damaged, or far less data than its size needs
  ImageErrorTooLarge = 3,       // past the decode budget (sides, scans)
  ImageErrorEncodingFailed = 4,
  ImageErrorNoMemory = 5,
  ImageErrorTooSmall = 6,       // smaller than a frame source shows
  ImageErrorUnreadable = 7,     // a file that cannot be read, is no regular file or is too large
  ImageErrorUnsupported = 8,    // a kind of JPEG the decoder does not read
};

// One pixel with straight (not premultiplied) alpha, each 0..255.
struct RGBA8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const RGBA8&) const = default;
};

// How the middle of an image with cap insets fills a larger rectangle.
enum class ImageResizingMode : int { Tile = 0, Stretch = 1 };

class Image {
 public:
  // The decode budget every picture is held to before its pixels are
  // allocated: a width and height of at most 16384 (so at most 16384 x 16384
  // pixels, 1 GB decoded), and files of at most 256 MB. The codecs add a
  // floor on the coded data a header's size needs and a cap on a JPEG's
  // scans (detail/PictureBudget.h).
  static constexpr int kMaxDimension = 16384;
  static constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;

  // A transparent image of `width` x `height` pixels.
  static std::shared_ptr<Image> create(int width, int height, double scale = 1.0);
  // The same for a size that comes from outside: null when Cairo cannot make
  // the surface (a side beyond its limit, or no memory for the pixels).
  static std::shared_ptr<Image> tryCreate(int width, int height, double scale = 1.0);
  // The same without clearing the pixels, which hold whatever the memory
  // held: for a decoder that writes every pixel, and drops the image unseen
  // when it cannot. Spares a pass over memory as large as the picture.
  static std::shared_ptr<Image> tryCreateUncleared(int width, int height, double scale = 1.0);
  // Takes ownership of an ARGB32 Cairo image surface.
  static std::shared_ptr<Image> adopt(cairo_surface_t* surface, double scale = 1.0);
  // PNG or JPEG, told apart by their first bytes; a JPEG comes out turned
  // upright by its EXIF orientation. A refusal is logged.
  static Result<std::shared_ptr<Image>> decode(const std::string& bytes, double scale = 1.0);
  // The same from a file, which is opened and checked to be a regular file
  // of at most kMaxFileBytes starting as a PNG or JPEG does before the rest
  // is read, and is read no further than kMaxFileBytes and a byte whatever
  // size it gave at the opening: a device, a pipe or a folder is refused
  // without a read. A refusal is logged with the path.
  static Result<std::shared_ptr<Image>> load(const std::string& path, double scale = 1.0);

  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const;
  double scale() const { return scale_; }
  void setScale(double s) { scale_ = s; }
  // Size in points (pixels / scale).
  Size size() const { return {width_ / scale_, height_ / scale_}; }

  const uint8_t* data() const;
  // Call `markDirty()` after writing pixels directly.
  uint8_t* mutableData();
  void markDirty();
  // Counts `markDirty()` calls: a copy made from the pixels (a resampled
  // copy) is stale once it moved. Readable from any thread.
  uint64_t pixelGeneration() const { return generation_.load(std::memory_order_acquire); }
  cairo_surface_t* surface() const { return surface_; }

  RGBA8 pixelAt(int x, int y) const;
  void setPixel(int x, int y, RGBA8 color);
  std::shared_ptr<Image> copy() const;

  // A copy that draws with fixed caps of `insets` points and a stretched or
  // tiled middle (the phone's resizableImageWithCapInsets:resizingMode:).
  std::shared_ptr<Image> resizableImage(const EdgeInsets& insets, ImageResizingMode mode = ImageResizingMode::Tile) const;
  const EdgeInsets& capInsets() const { return capInsets_; }
  ImageResizingMode resizingMode() const { return resizingMode_; }

  // Straight-alpha RGBA bytes, rows top to bottom, no padding.
  std::string rgbaBytes() const;
  static std::shared_ptr<Image> fromRGBA(const uint8_t* rgba, int width, int height, double scale = 1.0);

  std::string encodePNG() const;
  // `quality` from 0 to 1. Alpha is dropped.
  std::string encodeJPEG(double quality) const;
  Result<void> savePNG(const std::string& path) const;
  Result<void> saveJPEG(const std::string& path, double quality) const;

 private:
  Image(cairo_surface_t* s, double scale);
  cairo_surface_t* surface_;
  int width_, height_;
  double scale_;
  EdgeInsets capInsets_;
  ImageResizingMode resizingMode_ = ImageResizingMode::Tile;
  std::atomic<uint64_t> generation_{0};
};

}  // namespace plat

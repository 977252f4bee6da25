/*
 * Implements Image over a Cairo ARGB32 image surface, which the Image owns and destroys when it
 * goes. Pixel reads and writes convert between Cairo's packed premultiplied words and
 * straight-alpha RGBA8 or byte strings, and each direct write ends with markDirty so Cairo sees
 * the change and the generation counter moves. Decoding picks PNG or JPEG from the first bytes and
 * hands the bytes to the detail codecs, while load first opens the file and holds it to the
 * budget; both public entry points log any refusal. Encoding goes through rgbaBytes to libpng or
 * the JPEG codec, and saving writes the file atomically.
 */
#include "platform/gfx/Image.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gfx/detail/JpegCodec.h"
#include "platform/gfx/detail/PictureBudget.h"
#include "platform/gfx/detail/PictureFile.h"
#include "platform/gfx/detail/PngCodec.h"
#include "platform/gfx/detail/Premultiply.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/RegularFile.h"

namespace plat {

namespace {

Error imageError(long code, const std::string& what) { return Error::withDescription(kImageErrorDomain, code, what); }

// `name` is what the log calls the picture: its path, or what the bytes are.
Result<std::shared_ptr<Image>> decodeNamed(const std::string& bytes, const std::string& name, double scale) {
  // The format comes from the leading bytes alone; Unknown falls through so that the refusal can
  // be told whether there were no bytes at all or only unrecognised ones.
  switch (detail::pictureFormatOf(bytes)) {
    case detail::PictureFormat::Png: return detail::decodePNG(bytes, name, scale);
    case detail::PictureFormat::Jpeg: return detail::decodeJPEG(bytes, name, scale);
    case detail::PictureFormat::Unknown: break;
  }
  return detail::pictureUnknownFormat(bytes.empty());
}

// The file is opened and held to the budget before it is read: a regular
// file (a device or a pipe could be read for ever), of a sane size, whose
// first bytes are a PNG's or a JPEG's. Only then is the rest read.
Result<std::shared_ptr<Image>> loadFile(const std::string& path, double scale) {
  auto opened = RegularFile::open(path);
  // Any failure to open, including a path that is no regular file, becomes ImageErrorUnreadable
  // carrying the open error's own description.
  if (!opened) return imageError(ImageErrorUnreadable, opened.error().localizedDescription());
  // The read is capped at kMaxFileBytes, so an oversized file is refused here before any decoding
  // starts.
  const std::string bytes = VX_TRY(detail::readPictureFile(*opened, Image::kMaxFileBytes));
  return decodeNamed(bytes, path, scale);
}

// Every refusal is logged once, with what it refused.
Result<std::shared_ptr<Image>> logged(const std::string& name, Result<std::shared_ptr<Image>> image) {
  if (!image) Log::write("Image: " + name + ": " + image.error().localizedDescription());
  return image;
}

// Marks the pixel memory a surface frees when it goes.
const cairo_user_data_key_t kOwnedPixelsKey{};
// Cairo calls this when the surface carrying kOwnedPixelsKey is destroyed, so the malloc'd pixels
// are freed exactly once, together with their surface.
void freePixels(void* pixels) { std::free(pixels); }

using detail::premultiply;
// Rounds to nearest and clamps at 255; alpha 0 gives 0. For example, c 64 with a 128 gives (16320
// + 64) / 128 = 128.
inline uint8_t unpremultiply(uint8_t c, uint8_t a) {
  return a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a));
}

}  // namespace

Image::Image(cairo_surface_t* s, double scale)
    : surface_(s), width_(cairo_image_surface_get_width(s)), height_(cairo_image_surface_get_height(s)), scale_(scale) {}

Image::~Image() { cairo_surface_destroy(surface_); }

std::shared_ptr<Image> Image::create(int width, int height, double scale) {
  // An allocation failure here trips the assert in adopt, because Cairo returns an error surface
  // rather than null; sizes from outside should go through tryCreate.
  VX_ASSERT(width > 0 && height > 0, "Image::create: empty size");
  return adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), scale);
}

std::shared_ptr<Image> Image::tryCreate(int width, int height, double scale) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo hands back an error surface instead of null, so the status is checked and that surface
  // is destroyed before null is returned.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return adopt(surface, scale);
}

std::shared_ptr<Image> Image::tryCreateUncleared(int width, int height, double scale) {
  if (width <= 0 || height <= 0) return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  // Cairo reports a width it cannot lay out as a negative stride.
  if (stride <= 0) return nullptr;
  void* pixels = std::malloc(size_t(stride) * size_t(height));
  if (!pixels) return nullptr;
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, stride);
  // The surface owns the pixels from here: they go when it does.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kOwnedPixelsKey, pixels, freePixels) != CAIRO_STATUS_SUCCESS) {
    // The pixels are not yet owned by the surface on this path, so they must be freed by hand as
    // well as the surface destroyed.
    cairo_surface_destroy(surface);
    std::free(pixels);
    return nullptr;
  }
  return adopt(surface, scale);
}

std::shared_ptr<Image> Image::adopt(cairo_surface_t* surface, double scale) {
  VX_ASSERT(cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS, "Image::adopt: surface in error");
  return std::shared_ptr<Image>(new Image(surface, scale));
}

int Image::stride() const { return cairo_image_surface_get_stride(surface_); }

const uint8_t* Image::data() const {
  // Flushing first makes any pending Cairo drawing land in memory before the pointer is read.
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

uint8_t* Image::mutableData() {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

void Image::markDirty() {
  cairo_surface_mark_dirty(surface_);
  // The increment pairs with the acquire load in pixelGeneration, so a thread that sees the new
  // count also sees the writes made before it.
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

RGBA8 Image::pixelAt(int x, int y) const {
  VX_ASSERT(x >= 0 && y >= 0 && x < width_ && y < height_, "Image::pixelAt: out of range");
  uint32_t p;
  // Each pixel is one native 32-bit word with alpha in the top byte; memcpy reads it without
  // relying on alignment.
  std::memcpy(&p, data() + y * stride() + x * 4, 4);
  uint8_t a = p >> 24;
  return {unpremultiply((p >> 16) & 0xff, a), unpremultiply((p >> 8) & 0xff, a), unpremultiply(p & 0xff, a), a};
}

void Image::setPixel(int x, int y, RGBA8 c) {
  VX_ASSERT(x >= 0 && y >= 0 && x < width_ && y < height_, "Image::setPixel: out of range");
  uint32_t p = (uint32_t(c.a) << 24) | (uint32_t(premultiply(c.r, c.a)) << 16) |
               (uint32_t(premultiply(c.g, c.a)) << 8) | premultiply(c.b, c.a);
  std::memcpy(mutableData() + y * stride() + x * 4, &p, 4);
  markDirty();
}

std::shared_ptr<Image> Image::resizableImage(const EdgeInsets& insets, ImageResizingMode mode) const {
  // Cap insets apply only to the copy, and later writes to this image do not reach it.
  auto c = copy();
  c->capInsets_ = insets;
  c->resizingMode_ = mode;
  return c;
}

std::shared_ptr<Image> Image::copy() const {
  auto out = create(width_, height_, scale_);
  const uint8_t* src = data();
  uint8_t* dst = out->mutableData();
  // Only width × 4 bytes of each row are copied, so any stride padding is never read.
  for (int y = 0; y < height_; ++y) std::memcpy(dst + y * out->stride(), src + y * stride(), size_t(width_) * 4);
  out->markDirty();
  return out;
}

std::string Image::rgbaBytes() const {
  // The output is tightly packed, four bytes per pixel, with no stride padding.
  std::string out(size_t(width_) * height_ * 4, '\0');
  const uint8_t* src = data();
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = src + y * stride();
    for (int x = 0; x < width_; ++x) {
      uint32_t p;
      std::memcpy(&p, row + x * 4, 4);
      uint8_t a = p >> 24;
      char* o = &out[(size_t(y) * width_ + x) * 4];
      // Bits 16, 8 and 0 of the word hold red, green and blue, so the output order is R, G, B,
      // then A.
      o[0] = static_cast<char>(unpremultiply((p >> 16) & 0xff, a));
      o[1] = static_cast<char>(unpremultiply((p >> 8) & 0xff, a));
      o[2] = static_cast<char>(unpremultiply(p & 0xff, a));
      o[3] = static_cast<char>(a);
    }
  }
  return out;
}

std::shared_ptr<Image> Image::fromRGBA(const uint8_t* rgba, int width, int height, double scale) {
  auto img = create(width, height, scale);
  uint8_t* dst = img->mutableData();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dst + y * img->stride();
    for (int x = 0; x < width; ++x) {
      // `rgba` must hold width × height × 4 bytes, rows packed with no padding.
      const uint8_t* s = rgba + (size_t(y) * width + x) * 4;
      uint8_t a = s[3];
      uint32_t p = (uint32_t(a) << 24) | (uint32_t(premultiply(s[0], a)) << 16) |
                   (uint32_t(premultiply(s[1], a)) << 8) | premultiply(s[2], a);
      std::memcpy(row + x * 4, &p, 4);
    }
  }
  img->markDirty();
  return img;
}

Result<std::shared_ptr<Image>> Image::decode(const std::string& bytes, double scale) {
  // With no path to report, the log line names the source as "picture data".
  return logged("picture data", decodeNamed(bytes, "picture data", scale));
}

Result<std::shared_ptr<Image>> Image::load(const std::string& path, double scale) {
  return logged(path, loadFile(path, scale));
}

std::string Image::encodePNG() const {
  std::string rgba = rgbaBytes();
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(width_);
  img.height = static_cast<png_uint_32>(height_);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // The first call, with a null buffer, only measures the encoded size; the second fills the
  // buffer. An empty result means failure, which savePNG checks for.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::string Image::encodeJPEG(double quality) const { return detail::encodeJPEG(rgbaBytes(), width_, height_, quality); }

Result<void> Image::savePNG(const std::string& path) const {
  std::string bytes = encodePNG();
  // Code 4 is ImageErrorEncodingFailed; nothing is written to `path` when encoding yields no
  // bytes.
  if (bytes.empty()) return imageError(4, "Image: PNG encoding failed");
  return writeFileAtomically(path, bytes);
}

Result<void> Image::saveJPEG(const std::string& path, double quality) const {
  std::string bytes = encodeJPEG(quality);
  if (bytes.empty()) return imageError(4, "Image: JPEG encoding failed");
  return writeFileAtomically(path, bytes);
}

}  // namespace plat

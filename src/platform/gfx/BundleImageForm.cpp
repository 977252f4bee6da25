/*
 * Converts between the stored and intact forms of a bundle image by overwriting a fixed number of
 * bytes at each end of its own copy of the data. Restoring writes the format's standard head and
 * tail; blanking writes zeros over the same ranges. Both public functions go through `fill`, which
 * takes the ranges from `regionsOf` and rejects input too short to hold both.
 */
#include "platform/gfx/BundleImageForm.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace plat {

namespace {

constexpr std::array<uint8_t, 16> kPngHead = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,
                                              0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52};
constexpr std::array<uint8_t, 12> kPngTail = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
constexpr std::array<uint8_t, 2> kJpegHead = {0xFF, 0xD8};
constexpr std::array<uint8_t, 2> kJpegTail = {0xFF, 0xD9};

struct Regions {
  const uint8_t* head;
  size_t headLength;
  const uint8_t* tail;
  size_t tailLength;
};

Regions regionsOf(BundleImageFormat format) {
  if (format == BundleImageFormat::PNG) return {kPngHead.data(), kPngHead.size(), kPngTail.data(), kPngTail.size()};
  // Any format other than PNG gets the JPEG regions.
  return {kJpegHead.data(), kJpegHead.size(), kJpegTail.data(), kJpegTail.size()};
}

// Fills both regions from `head` and `tail`, or with zeros when they are null.
std::optional<std::string> fill(std::string bytes, BundleImageFormat format, bool restore) {
  const Regions r = regionsOf(format);
  // Input exactly headLength + tailLength long is accepted, for example 28 bytes for PNG; head and
  // tail then cover all of it.
  if (bytes.size() < r.headLength + r.tailLength) return std::nullopt;
  for (size_t i = 0; i < r.headLength; ++i) bytes[i] = restore ? static_cast<char>(r.head[i]) : '\0';
  // The tail is placed from the end, so the bytes between the two regions are left untouched
  // whatever their count.
  const size_t tailStart = bytes.size() - r.tailLength;
  for (size_t i = 0; i < r.tailLength; ++i) bytes[tailStart + i] = restore ? static_cast<char>(r.tail[i]) : '\0';
  return bytes;
}

}  // namespace

std::optional<std::string> restoreBundleImage(std::string stored, BundleImageFormat format) {
  return fill(std::move(stored), format, true);
}

std::optional<std::string> blankBundleImage(std::string intact, BundleImageFormat format) {
  return fill(std::move(intact), format, false);
}

}  // namespace plat

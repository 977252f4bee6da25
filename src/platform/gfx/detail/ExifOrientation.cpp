/*
 * Finds the Orientation tag in the first image directory of a TIFF block and returns its value
 * when it is a single SHORT from 1 to 8, and 1 in every other case. TiffReader takes the byte
 * order from the "II" or "MM" header and checks the magic 42. Each later 16- or 32-bit read is
 * checked against the length, so an offset past the end also gives 1.
 */
#include "platform/gfx/detail/ExifOrientation.h"

#include <cstdint>

namespace plat::detail {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kEntrySize = 12;

// Reads the TIFF's integers in its own byte order, every read bounded.
class TiffReader {
 public:
  explicit TiffReader(std::string_view bytes) : bytes_(bytes) {}
  bool readHeader() {
    if (bytes_.size() < 8) return false;
    if (bytes_.compare(0, 2, "II") == 0) bigEndian_ = false;
    else if (bytes_.compare(0, 2, "MM") == 0) bigEndian_ = true;
    else return false;
    uint32_t magic = 0;
    return read16(2, magic) && magic == 42;
  }
  bool read16(size_t at, uint32_t& out) const { return read(at, 2, out); }
  bool read32(size_t at, uint32_t& out) const { return read(at, 4, out); }

 private:
  bool read(size_t at, size_t width, uint32_t& out) const {
    // The test is written as a subtraction so that a huge `at` cannot overflow `at + width`; with
    // size 10, at 8 and width 4, the remaining 2 is less than 4 and the read is refused.
    if (at > bytes_.size() || bytes_.size() - at < width) return false;
    out = 0;
    for (size_t i = 0; i < width; ++i) {
      // In little-endian order the bytes are taken last to first, so the same shift builds the
      // value: "II" bytes 2A 00 read as 42.
      const uint32_t byte = static_cast<unsigned char>(bytes_[at + (bigEndian_ ? i : width - 1 - i)]);
      out = (out << 8) | byte;
    }
    return true;
  }
  std::string_view bytes_;
  bool bigEndian_ = false;
};

}  // namespace

int exifOrientation(std::string_view tiff) {
  TiffReader reader(tiff);
  uint32_t directory = 0, entries = 0;
  if (!reader.readHeader() || !reader.read32(4, directory) || !reader.read16(directory, entries)) return 1;
  for (uint32_t i = 0; i < entries; ++i) {
    // Each entry is 12 bytes and follows the two-byte count, so with the directory at 8, entry 2
    // starts at 8 + 2 + 24 = 34.
    const size_t entry = size_t(directory) + 2 + size_t(i) * kEntrySize;
    uint32_t tag = 0, type = 0, count = 0, value = 0;
    if (!reader.read16(entry, tag)) return 1;
    if (tag != kOrientationTag) continue;
    if (!reader.read16(entry + 2, type) || !reader.read32(entry + 4, count) || !reader.read16(entry + 8, value))
      return 1;
    return type == kShortType && count == 1 && value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

}  // namespace plat::detail

/*
 * Parses a binary tone-curve file of big-endian 16-bit words: a version, a curve count, then for
 * each curve a point count followed by (output, input) pairs of levels 0 to 255. The first four
 * curves are kept as points scaled to 0..1, and later ones are checked and skipped. Any failure
 * logs the data size and reason and returns an error code in the file's error domain.
 */
#include "pix/filters/PixACVFile.h"

#include "platform/core/Log.h"

namespace pix {

namespace {

// A forward cursor over borrowed bytes; it keeps a reference, so it must not outlive the string it
// reads.
class Reader {
 public:
  explicit Reader(const std::string& data) : data_(data) {}
  size_t remaining() const { return data_.size() - at_; }
  bool read16(uint16_t& out) {
    if (remaining() < 2) return false;
    // Big-endian: bytes 0x01, 0x02 read as 258.
    out = static_cast<uint16_t>((static_cast<uint8_t>(data_[at_]) << 8) | static_cast<uint8_t>(data_[at_ + 1]));
    at_ += 2;
    return true;
  }

 private:
  const std::string& data_;
  size_t at_ = 0;
};

plat::Error failure(long code, const char* reason) {
  return plat::Error::withDescription(kPixACVFileErrorDomain, code, reason);
}

}  // namespace

plat::Result<PixACVFile> PixACVFile::parse(const std::string& data) {
  // Logs the size and reason, then returns the error, so every rejection reports the same way.
  auto rejected = [&](long code, const char* reason) -> plat::Result<PixACVFile> {
    plat::logf("failed to init ACVFile with data:%@", plat::format("<%u bytes: %s>", data.size(), reason));
    return failure(code, reason);
  };
  if (data.empty()) return rejected(PixACVFileErrorEmpty, "no data");
  Reader reader(data);
  uint16_t version = 0, total = 0;
  if (!reader.read16(version) || !reader.read16(total)) return rejected(PixACVFileErrorTruncated, "header cut short");
  PixACVFile file;
  file.version_ = static_cast<int16_t>(version);
  file.totalCurves_ = static_cast<int16_t>(total);
  // A count of 32768 or more turns negative in the cast and is rejected here too.
  if (file.totalCurves_ < 4) return rejected(PixACVFileErrorTooFewCurves, "fewer than four curves");
  for (int curve = 0; curve < file.totalCurves_; ++curve) {
    uint16_t count = 0;
    if (!reader.read16(count)) return rejected(PixACVFileErrorTruncated, "curve record cut short");
    // Each point takes 4 bytes; with 10 bytes left, a count of 3 fails because 10 / 4 = 2. Passing
    // this check means the two reads below cannot run short.
    if (reader.remaining() / 4 < count) return rejected(PixACVFileErrorTruncated, "points cut short");
    // Only the four kept curves must have points; later curves may be empty.
    if (count == 0 && curve < 4) return rejected(PixACVFileErrorEmptyCurve, "curve without points");
    std::vector<PixPoint> points;
    points.reserve(curve < 4 ? count : 0);
    for (uint16_t i = 0; i < count; ++i) {
      uint16_t output = 0, input = 0;
      (void)reader.read16(output);
      (void)reader.read16(input);
      if (output > 255 || input > 255) return rejected(PixACVFileErrorBadLevel, "level outside 0..255");
      // Input becomes x and output y; 255 times the factor is about 1.0.
      if (curve < 4) points.push_back({input * 0.003921569f, output * 0.003921569f});
    }
    if (curve < 4) file.curves_[curve] = std::move(points);
  }
  // Bytes after the last curve are not checked.
  return file;
}

}  // namespace pix

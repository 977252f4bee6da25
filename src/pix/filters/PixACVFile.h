#pragma once
// Reader of ACV tone-curve files: big-endian 16-bit version and curve count,
// then per curve a point count and (output, input) pairs of levels 0..255.
// Curves 0..3 are the composite, red, green and blue curves; later records
// are read and ignored. No I/O: it parses bytes it is given.
//
// Every count is checked against the bytes that remain and every level
// against 0..255; a file that ends early, has fewer than four curves, a curve
// without points or a level out of range is rejected as a whole.
#include <cstdint>
#include <string>
#include <vector>

#include "pix/PixTypes.h"
#include "platform/core/Result.h"

namespace pix {

inline constexpr const char* kPixACVFileErrorDomain = "PixACVFileErrorDomain";
enum PixACVFileError : long {
  PixACVFileErrorEmpty = 1,
  PixACVFileErrorTruncated = 2,
  PixACVFileErrorTooFewCurves = 3,
  PixACVFileErrorBadLevel = 4,
  PixACVFileErrorEmptyCurve = 5,
};

class PixACVFile {
 public:
  // Logs "failed to init ACVFile with data:%@" and returns the error when the
  // data is not a usable curve file.
  static plat::Result<PixACVFile> parse(const std::string& data);

  int16_t version() const { return version_; }
  int16_t totalCurves() const { return totalCurves_; }
  // Points (x = input / 255, y = output / 255) in file order.
  const std::vector<PixPoint>& rgbCompositeCurvePoints() const { return curves_[0]; }
  const std::vector<PixPoint>& redCurvePoints() const { return curves_[1]; }
  const std::vector<PixPoint>& greenCurvePoints() const { return curves_[2]; }
  const std::vector<PixPoint>& blueCurvePoints() const { return curves_[3]; }

 private:
  int16_t version_ = 0;
  int16_t totalCurves_ = 0;
  std::vector<PixPoint> curves_[4];
};

}  // namespace pix

// Parses arbitrary bytes as an ACV curve file; an accepted file has four
// curves of at least one point, every level within 0..1.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pix/filters/PixACVFile.h"
#include "pose/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (silenceLog(), true);
  (void)quiet;
  auto file = pix::PixACVFile::parse(std::string(reinterpret_cast<const char*>(data), size));
  if (!file) return 0;
  for (const auto* curve : {&file->rgbCompositeCurvePoints(), &file->redCurvePoints(), &file->greenCurvePoints(),
                            &file->blueCurvePoints()}) {
    if (curve->empty()) abort();
    for (const auto& p : *curve)
      if (p.x < 0 || p.x > 1.0001f || p.y < 0 || p.y > 1.0001f) abort();
  }
  return 0;
}

// Path data, polygon and polyline points through their readers, both
// dialects, then the measuring and hit-testing of the result.
#include <cstdint>
#include <string_view>

#include "QuietLog.h"
#include "pose/svg/SVGPathData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& path : {pose::svg::SVGPathFromPathData(text), pose::svg::SVGPathFromPathData(text, pose::svg::SVGPathDataDialect{false, false}),
                           pose::svg::SVGPathFromPolygonPoints(text), pose::svg::SVGPathFromPointList(text, true)}) {
    (void)path.boundingBox();
    (void)path.contains({1, 1});
  }
  return 0;
}

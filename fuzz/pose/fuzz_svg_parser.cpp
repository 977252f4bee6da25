// SVG documents through the full reader, then a walk over what was built.
#include <cstdint>
#include <string_view>

#include "QuietLog.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGGradientElement.h"
#include "pose/svg/SVGShapeElement.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto doc = SVGDocument::documentWithData(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  doc->applyAggregator([](SVGElement& e) {
    if (auto shape = dynamic_cast<SVGShapeElement*>(&e)) (void)shape->path().boundingBox();
  });
  (void)doc->title();
  return 0;
}

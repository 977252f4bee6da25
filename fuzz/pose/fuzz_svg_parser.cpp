// SVG documents through the full reader, then a walk over what was built.
#include <cstdint>
#include <string_view>

#include "QuietLog.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGGradientElement.h"
#include "pose/svg/SVGShapeElement.h"

// Logging is silenced once at start-up instead of on each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto doc = pose::svg::SVGDocument::documentWithData(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  // Visits every element built, but only shapes have their path measured.
  doc->applyAggregator([](pose::svg::SVGElement& e) {
    if (auto shape = dynamic_cast<pose::svg::SVGShapeElement*>(&e)) (void)shape->path().boundingBox();
  });
  (void)doc->title();
  return 0;
}

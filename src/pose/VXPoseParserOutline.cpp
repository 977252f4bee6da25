// The outline of a pose read in folder form (VXPoseParser::getSVGDocument).

#include "platform/store/Bundle.h"
#include "pose/VXPoseParser.h"
#include "pose/VXSVGDocument.h"
#include "pose/svg/SVGDocument.h"

namespace pose {

std::shared_ptr<svg::SVGDocument> VXPoseParser::getSVGDocument() {
  // Plain text order: "2.1" and "3.0" are newer, "10.0" is not.
  if (version_ > "2.0")
    return VXSVGDocument::documentWithContentsOfFile(plat::Bundle::main().pathForResource("pose_unsupport", "pgp"));
  if (version_ == "1.0") {
    std::string path = entryPath("pose.svg");
    return path.empty() ? nullptr : svg::SVGDocument::documentWithContentsOfFile(path);
  }
  for (const auto& layer : layers_) {
    if (layer->svgFile().empty()) continue;
    std::string path = entryPath(layer->svgFile());
    return path.empty() ? nullptr : svg::SVGDocument::documentWithContentsOfFile(path);
  }
  return nullptr;
}

}  // namespace pose

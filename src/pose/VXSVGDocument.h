#pragma once
// Reads the outline straight out of a pose archive: the built-in notice
// archive that stands for a pose this program cannot show.

#include <memory>
#include <optional>
#include <string>

namespace pose {

namespace svg {
class SVGDocument;
}  // namespace svg

class VXSVGDocument {
 public:
  // A bundle resource "name.ext" that is a pose archive.
  static std::shared_ptr<svg::SVGDocument> documentNamed(const std::string& name);
  // The archive's "pose.svg", unpacked into a private temporary folder that
  // is removed again before returning; null when it cannot be read.
  static std::shared_ptr<svg::SVGDocument> documentWithContentsOfFile(const std::string& archive);
  // The pose file's bytes.
  static std::optional<std::string> dataWithContentsOfFile(const std::string& archive);
};

}  // namespace pose

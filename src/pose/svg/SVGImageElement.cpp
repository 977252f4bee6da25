#include "pose/svg/SVGImageElement.h"

#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGNumbers.h"
#include "platform/store/ContainedPath.h"

namespace pose::svg {

namespace {

// A plain relative path below the folder: no scheme, no backslash, and
// nothing that climbs out of the folder, by its text or through a link.
bool isInsideReference(const std::string& folder, const std::string& href) {
  if (href.find(':') != std::string::npos || href.find('\\') != std::string::npos) return false;
  return plat::staysInsideFolder(folder, href);
}

}  // namespace

void SVGImageElement::parseAttributes(const xml::XmlAttributes& a) {
  auto value = [&](const char* name) {
    auto it = a.find(name);
    return it == a.end() ? 0.0f : svgFloatValue(it->second);
  };
  x_ = value("x");
  y_ = value("y");
  width_ = value("width");
  height_ = value("height");
  if (auto it = a.find("href"); it != a.end()) href_ = it->second;
  const std::string& folder = document_ ? document_->baseFolder() : std::string();
  if (!folder.empty() && isInsideReference(folder, href_)) picture_ = document_->imageStore().picture(folder + "/" + href_);
}

std::shared_ptr<plat::Image> SVGImageElement::image() { return picture_ ? picture_->image() : nullptr; }

}  // namespace pose::svg

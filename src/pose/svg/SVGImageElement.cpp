#include "pose/svg/SVGImageElement.h"

#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGNumbers.h"

namespace pose::svg {

namespace {

// A plain relative path below the folder: no scheme, no absolute path, no "..".
bool isInsideReference(const std::string& href) {
  if (href.empty() || href[0] == '/' || href.find(':') != std::string::npos) return false;
  if (href.find('\\') != std::string::npos || href.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= href.size()) {
    size_t end = href.find('/', start);
    if (end == std::string::npos) end = href.size();
    if (href.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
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
  if (!folder.empty() && isInsideReference(href_)) picture_ = document_->imageStore().picture(folder + "/" + href_);
}

std::shared_ptr<plat::Image> SVGImageElement::image() { return picture_ ? picture_->image() : nullptr; }

}  // namespace pose::svg

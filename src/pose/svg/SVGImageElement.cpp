#include "pose/svg/SVGImageElement.h"

#include "platform/store/AtomicFile.h"
#include "pose/svg/SVGDocument.h"
#include "pose/svg/SVGNumbers.h"

namespace pose::svg {

namespace {

// Pictures larger than this are not read.
constexpr size_t kMaxImageBytes = 32u << 20;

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
  if (!folder.empty() && isInsideReference(href_)) {
    std::string path = folder + "/" + href_;
    if (auto bytes = plat::readFile(path); bytes && bytes->size() <= kMaxImageBytes) bytes_ = std::move(*bytes);
  }
}

std::shared_ptr<plat::Image> SVGImageElement::image() {
  if (!decoded_) {
    decoded_ = true;
    if (!bytes_.empty()) {
      auto r = plat::Image::decode(bytes_);
      if (r) image_ = *r;
      bytes_.clear();
    }
  }
  return image_;
}

}  // namespace pose::svg

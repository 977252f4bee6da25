#pragma once
// "image": a picture at (x, y, width, height). Its "href" names a file in
// the document's own folder (for a pose, an entry of the archive); the
// bytes are read while the document is parsed, so the folder may go away
// afterwards, and elements naming one file share one copy (SVGImageStore).
// Any other reference (absolute, "..", a URL) loads nothing.

#include <memory>
#include <string>

#include "platform/gfx/Image.h"
#include "pose/svg/SVGElement.h"
#include "pose/svg/SVGImageStore.h"

namespace pose::svg {

class SVGImageElement : public SVGElement {
 public:
  using SVGElement::SVGElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
  bool isLayered() const override { return true; }

  const std::string& href() const { return href_; }
  float x() const { return x_; }
  float y() const { return y_; }
  float width() const { return width_; }
  float height() const { return height_; }
  // The decoded picture; null when the reference loads nothing. Decodes on first call.
  std::shared_ptr<plat::Image> image();

 private:
  std::string href_;
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  std::shared_ptr<SVGImageStore::Picture> picture_;
};

}  // namespace pose::svg

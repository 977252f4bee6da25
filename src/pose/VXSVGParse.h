#pragma once
// The parser of the small path renderer: a header pass reads the root's
// size, a drawing pass draws every path at the output scale into a context.
// Runs on the calling thread.

#include <memory>
#include <string>

#include "pose/VXSVGElement.h"
#include "pose/xml/XmlPushParser.h"

namespace pose {

class VXSVGParse : private xml::XmlSaxHandler {
 public:
  VXSVGParse(std::string data, float scale);
  ~VXSVGParse() override;

  void setScale(float s) { scale_ = s; }
  float scale() const { return scale_; }
  // One pass over the whole document; true when it was well-formed.
  bool parse(plat::GraphicsContext* context);
  bool parseHeader();
  bool parsePath(plat::GraphicsContext& context);

  VXSVGParseDelegate* delegate() const { return delegate_; }
  void setDelegate(VXSVGParseDelegate* d) { delegate_ = d; }

 private:
  void startElement(const std::string& name, const std::string* nsURI, xml::XmlAttributes& attributes) override;
  void endElement(const std::string& name) override;

  std::string data_;
  float scale_;
  bool failed_ = false;
  bool headerPass_ = true;
  std::unique_ptr<VXSVGElement> current_;
  std::string currentTag_;
  plat::GraphicsContext* context_ = nullptr;
  VXSVGParseDelegate* delegate_ = nullptr;
};

}  // namespace pose

/*
 * Runs the push parser over the stored SVG text in one of two passes. The header pass builds a
 * VXSVGHeader for "svg" tags, and the drawing pass builds a VXSVGPath for "path" tags with the
 * given context. Each pass resets its state, feeds the whole text at once and then finishes. The
 * element built for a tag gets the delegate and its attributes straight away.
 */
#include "pose/VXSVGParse.h"

#include "platform/core/Log.h"
#include "pose/VXSVGHeader.h"
#include "pose/VXSVGPath.h"

namespace pose {

VXSVGParse::VXSVGParse(std::string data, float scale) : data_(std::move(data)), scale_(scale) {}

VXSVGParse::~VXSVGParse() = default;

bool VXSVGParse::parse(plat::GraphicsContext* context) {
  failed_ = false;
  current_.reset();
  currentTag_.clear();
  context_ = context;
  xml::XmlPushParser parser(*this);
  // An invalid parser returns false without touching failed_.
  if (!parser.valid()) return false;
  // The whole text goes in as one chunk; when the feed fails, finish is not called.
  if (!parser.feed(data_)) {
    failed_ = true;
    plat::Log::write("An error occured while parsing the current XML chunk");
  } else if (!parser.finish()) {
    failed_ = true;
  }
  // The context is cleared so no pointer to it outlives the call.
  context_ = nullptr;
  current_.reset();
  return !failed_;
}

bool VXSVGParse::parseHeader() {
  headerPass_ = true;
  return parse(nullptr);
}

bool VXSVGParse::parsePath(plat::GraphicsContext& context) {
  headerPass_ = false;
  return parse(&context);
}

void VXSVGParse::startElement(const std::string& name, const std::string*, xml::XmlAttributes& attributes) {
  if (name == "svg" && headerPass_) {
    current_ = std::make_unique<VXSVGHeader>(scale_);
    currentTag_ = "svg";
  } else if (name == "path" && !headerPass_) {
    current_ = std::make_unique<VXSVGPath>(scale_);
  }
  // Until the next end tag, further start tags apply to the same element.
  if (current_) {
    current_->setDelegate(delegate_);
    current_->parseAttributes(attributes, context_);
  }
}

void VXSVGParse::endElement(const std::string&) {
  // End tags that follow no "svg" start leave the current element in place.
  if (currentTag_.empty()) return;
  currentTag_.clear();
  current_.reset();
}

}  // namespace pose

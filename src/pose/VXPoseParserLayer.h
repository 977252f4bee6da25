#pragma once
// One layer of a pose: a bitmap (colour with alpha, colour with a separate
// alpha picture, or colour alone) or an SVG file, placed by its box as
// fractions of the pose document. Empty file names mean "none".

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace pose {

class VXPoseParserLayer {
 public:
  const plat::Rect& bbox() const { return bbox_; }
  void setBbox(const plat::Rect& r) { bbox_ = r; }
  int32_t opacity() const { return opacity_; }
  void setOpacity(int32_t o) { opacity_ = o; }
  const std::string& svgFile() const { return svgFile_; }
  void setSvgFile(std::string f) { svgFile_ = std::move(f); }
  const std::string& rgbFile() const { return rgbFile_; }
  void setRgbFile(std::string f) { rgbFile_ = std::move(f); }
  const std::string& alphaFile() const { return alphaFile_; }
  void setAlphaFile(std::string f) { alphaFile_ = std::move(f); }
  const std::string& rgbaFile() const { return rgbaFile_; }
  void setRgbaFile(std::string f) { rgbaFile_ = std::move(f); }
  // As written in the configuration; empty means normal.
  const std::string& blendMode() const { return blendMode_; }
  void setBlendMode(std::string m) { blendMode_ = std::move(m); }
  // The picture built for the layer; null until built. Set null to release it.
  const std::shared_ptr<plat::Image>& texture() const { return texture_; }
  void setTexture(std::shared_ptr<plat::Image> t) { texture_ = std::move(t); }

 private:
  plat::Rect bbox_;
  int32_t opacity_ = 1;
  std::string svgFile_, rgbFile_, alphaFile_, rgbaFile_, blendMode_;
  std::shared_ptr<plat::Image> texture_;
};

}  // namespace pose

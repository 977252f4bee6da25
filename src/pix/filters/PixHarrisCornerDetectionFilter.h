#pragma once
// Finds corners and hands their positions to a block: the XY derivative
// (structure tensor) -> Gaussian blur -> cornerness -> thresholded
// non-maximum suppression; then, on the context queue right after the last
// stage has rendered, its output is read back and every lit pixel becomes
// a corner (x / width, y / height). At most 511 corners are reported; each
// one beyond overwrites the last slot. The array is reused for the next
// frame: a block copies what it keeps. The Noble and Shi-Tomasi detectors
// differ only in the cornerness shader.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pix/PixFilterGroup.h"
#include "pix/PixTextureReadBack.h"

namespace pix {

class PixFilter;
class PixGaussianBlurFilter;
class PixThresholdedNonMaximumSuppressionFilter;
class PixXYDerivativeFilter;

class PixHarrisCornerDetectionFilter : public PixFilterGroup {
 public:
  // (x, y) pairs in normalised coordinates, their count, the frame time.
  using CornersDetectedBlock = std::function<void(const GLfloat* corners, unsigned count, const plat::MediaTime&)>;
  static constexpr unsigned kMaximumCorners = 511;

  PixHarrisCornerDetectionFilter();
  ~PixHarrisCornerDetectionFilter() override;

  float blurRadiusInPixels() const;
  void setBlurRadiusInPixels(float value);
  float sensitivity() const { return sensitivity_; }
  void setSensitivity(float value);
  float threshold() const;
  void setThreshold(float value);
  void setCornersDetectedBlock(CornersDetectedBlock block) { cornersDetectedBlock_ = std::move(block); }

  bool wantsMonochromeInput() override { return true; }
  // Context queue, after the suppression stage has rendered.
  void extractCornerLocationsFromImageAtFrameTime(const plat::MediaTime& frameTime);

 protected:
  explicit PixHarrisCornerDetectionFilter(const std::string& cornerDetectionFragmentShader);

 private:
  std::shared_ptr<PixXYDerivativeFilter> derivativeFilter_;
  std::shared_ptr<PixGaussianBlurFilter> blurFilter_;
  std::shared_ptr<PixFilter> harrisCornerDetectionFilter_;
  std::shared_ptr<PixThresholdedNonMaximumSuppressionFilter> nonMaximumSuppressionFilter_;
  float sensitivity_ = 5.0f;
  std::vector<uint8_t> rawImagePixels_;
  std::vector<GLfloat> cornersArray_;
  PixTextureReadBack readBack_;
  CornersDetectedBlock cornersDetectedBlock_;
};

}  // namespace pix

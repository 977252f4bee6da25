#pragma once
// Photo-editor curves: a composite curve for red, green and blue together and
// one curve per channel, each a natural cubic spline through a few control
// points. The curves become a 256 x 1 lookup texture on the CPU; the shader
// only looks values up (each channel through its own curve, then through the
// composite). Curve sets come from ACV files too.
#include <optional>
#include <string>
#include <vector>

#include "pix/PixFilter.h"
#include "platform/gl/GlObject.h"
#include "platform/core/Result.h"

namespace pix {

class PixACVFile;

class PixToneCurveFilter : public PixFilter {
 public:
  using Points = std::vector<PixPoint>;
  // 256 entries: output level minus input level at each input level 0..255.
  using Curve = std::vector<float>;

  // Identity curves.
  PixToneCurveFilter();
  // The four curves of the file (none when it is not a curve file, in
  // which case the lookup texture is never filled).
  static std::shared_ptr<PixToneCurveFilter> createWithACVData(const std::string& data);
  static std::shared_ptr<PixToneCurveFilter> createWithACVURL(const std::string& path);
  // A bundle resource "name.acv".
  static std::shared_ptr<PixToneCurveFilter> createWithACV(const std::string& name);
  ~PixToneCurveFilter() override;

  // Replace all four curves; an error (and no change) when the file cannot
  // be read or is not a curve file.
  [[nodiscard]] plat::Result<void> setPointsWithACV(const std::string& name);
  [[nodiscard]] plat::Result<void> setPointsWithACVURL(const std::string& path);
  void setPointsWithACVFile(const PixACVFile& file);

  const Points& rgbCompositeControlPoints() const { return rgbCompositeControlPoints_; }
  void setRgbCompositeControlPoints(const Points& points);
  const Points& redControlPoints() const { return redControlPoints_; }
  void setRedControlPoints(const Points& points);
  const Points& greenControlPoints() const { return greenControlPoints_; }
  void setGreenControlPoints(const Points& points);
  const Points& blueControlPoints() const { return blueControlPoints_; }
  void setBlueControlPoints(const Points& points);
  // The same points for red, green and blue (not the composite).
  void setRGBControlPoints(const Points& points);

  const std::optional<Curve>& rgbCompositeCurve() const { return rgbCompositeCurve_; }
  const std::optional<Curve>& redCurve() const { return redCurve_; }
  const std::optional<Curve>& greenCurve() const { return greenCurve_; }
  const std::optional<Curve>& blueCurve() const { return blueCurve_; }

  // Curve preparation. Points are (x, y) in 0..1; no curve for fewer than
  // two distinct x. Points sharing an x keep the first of them.
  static std::optional<Curve> getPreparedSplineCurve(const Points& points);
  // The spline through points scaled to 0..255, at every whole x from the
  // first point to the last.
  static std::optional<Points> splineCurve(const Points& scaledPoints);
  // Second derivatives of the natural spline (none for fewer than two points).
  static std::optional<std::vector<double>> secondDerivative(const Points& scaledPoints);

  // Rebuilds the lookup texture, synchronously on the context queue. Leaves
  // it as it was while any curve is missing.
  void updateToneCurveTexture();
  // The 256 texels last uploaded (blue, green, red, 255 each).
  const std::vector<uint8_t>& toneCurveByteArray() const { return toneCurveByteArray_; }

 protected:
  void bindAdditionalInputs() override;

 private:
  Points rgbCompositeControlPoints_, redControlPoints_, greenControlPoints_, blueControlPoints_;
  std::optional<Curve> rgbCompositeCurve_, redCurve_, greenCurve_, blueCurve_;
  plat::GlTexture toneCurveTexture_;
  std::vector<uint8_t> toneCurveByteArray_;
  GLint toneCurveTextureUniform_ = -1;
};

}  // namespace pix

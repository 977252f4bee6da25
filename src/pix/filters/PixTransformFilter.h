#pragma once
// Draws the frame through a 2-D or 3-D transform. By default the frame is a
// quad as tall as its aspect ratio (y from -H/W to H/W) seen through an
// orthographic projection of the same range, so rotations keep the picture's
// proportions; `ignoreAspectRatio` uses the plain -1..1 square instead, and
// `anchorTopLeft` moves the transform's origin to the top-left corner.
// What the transformed quad leaves uncovered is the background colour.
#include "pix/PixFilter.h"
#include "platform/gfx/Transform3D.h"

namespace pix {

class PixTransformFilter : public PixFilter {
 public:
  PixTransformFilter();

  const plat::Transform3D& transform3D() const { return transform3D_; }
  void setTransform3D(const plat::Transform3D& transform);
  plat::AffineTransform affineTransform() const { return transform3D_.affineTransform(); }
  void setAffineTransform(const plat::AffineTransform& transform);
  bool ignoreAspectRatio() const { return ignoreAspectRatio_; }
  void setIgnoreAspectRatio(bool value);
  bool anchorTopLeft() const { return anchorTopLeft_; }
  void setAnchorTopLeft(bool value);
  const PixMatrix4x4& orthographicMatrix() const { return orthographicMatrix_; }

  // An orthographic projection into `matrix` (column by column, as GL reads
  // it); with `anchorTopLeft` twice as steep and shifted to the corner.
  void loadOrthoMatrix(PixMatrix4x4& matrix, float left, float right, float bottom, float top, float near,
                       float far) const;

  void setupFilterForSize(PixSize filterFrameSize) override;
  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;

 private:
  plat::Transform3D transform3D_;
  PixMatrix4x4 orthographicMatrix_;
  bool ignoreAspectRatio_ = false;
  bool anchorTopLeft_ = false;
  GLint transformMatrixUniform_ = -1;
  GLint orthographicMatrixUniform_ = -1;
};

}  // namespace pix

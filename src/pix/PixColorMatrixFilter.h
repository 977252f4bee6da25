#pragma once
// A 4 x 4 colour matrix with a strength control: each output channel is the
// dot product of the input colour (r, g, b, a) with one row of the matrix,
// mixed with the input by `intensity`.
//
// A camera whose only target is such a filter may fold the matrix into its
// own conversion pass (see PixVideoCamera). The filter then stays in the
// graph but draws nothing: it hands its input texture on as its output, and a
// read-back of its output reads that texture.
#include "pix/PixFilter.h"

namespace pix {

class PixColorMatrixFilter : public PixFilter {
 public:
  PixColorMatrixFilter();
  ~PixColorMatrixFilter() override;

  float intensity() const { return intensity_; }
  void setIntensity(float intensity);
  const PixMatrix4x4& colorMatrix() const { return colorMatrix_; }
  void setColorMatrix(const PixMatrix4x4& matrix);

  static PixMatrix4x4 identityMatrix();

  // The colour transform as a source applies it when it folds this filter
  // into its own pass: output = `matrix` * rgb + `offset` (column-major
  // 3 x 3), alpha = dot(`alpha`.xyz, rgb) + `alpha`.w for an opaque input,
  // intensity included. Read on the context queue.
  struct FoldedTransform {
    float matrix[9];
    float offset[3];
    float alpha[4];
  };
  FoldedTransform foldedTransform() const;
  // Whether a source may fold this filter now (context queue): it renders at
  // its input's size and is not held back.
  bool canFoldIntoSource() const;
  // Called on the context queue by the source before it hands over
  // `sourceTexture`, which then already holds this filter's output; 0 ends
  // the folding.
  void setFoldedIntoSource(GLuint sourceTexture);
  bool foldedIntoSource() const { return foldedTexture_ != 0 && foldedTexture_ == filterSourceTexture_; }

  void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                   GLuint sourceTexture) override;
  void setInputTexture(GLuint texture, int textureIndex) override;
  GLuint textureForOutput() override;
  std::shared_ptr<PixImage> newCGImageFromCurrentlyProcessedOutputWithOrientation(
      PixImageOrientation orientation) override;

 private:
  // Tells the targets which texture is the output when that changes.
  void refreshHandedOnTexture();

  // Copies made on the context queue, in queue order with the uniforms.
  PixMatrix4x4 queueColorMatrix_;
  float queueIntensity_ = 1.0f;
  GLuint foldedTexture_ = 0;
  bool handingOnInput_ = false;
  plat::GlFramebuffer foldedReadFramebuffer_;

  PixMatrix4x4 colorMatrix_;
  float intensity_ = 1.0f;
  GLint colorMatrixUniform_ = -1;
  GLint intensityUniform_ = -1;
};

}  // namespace pix

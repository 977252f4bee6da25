/*
 * Multiplies each colour by a 4x4 matrix and blends the result with the original by intensity.
 * Setters write the uniforms and also copy the values into queue-side fields on the context queue.
 * foldedTransform reads those copies to express the whole effect as a 3x3 matrix, an offset and an
 * alpha row that a source can apply in its own pass. Once folded, this filter draws nothing and
 * hands the source's texture on to its targets as its output.
 */
#include "pix/PixColorMatrixFilter.h"

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixImage.h"
#include "platform/gl/TextureReadback.h"

namespace pix {

namespace {
// Intensity 1 gives the matrix result alone, 0 gives the input unchanged, and 0.5 gives the
// average of the two.
const char* const kColorMatrixFragmentShader =
    "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; uniform lowp mat4 colorMatrix; "
    "uniform lowp float intensity; void main() { lowp vec4 textureColor = texture2D(inputImageTexture, "
    "textureCoordinate); lowp vec4 outputColor = textureColor * colorMatrix; gl_FragColor = (intensity * "
    "outputColor) + ((1.0 - intensity) * textureColor); }";
}  // namespace

PixMatrix4x4 PixColorMatrixFilter::identityMatrix() {
  // With the identity, any intensity leaves the input unchanged, so a newly made filter has no
  // effect.
  return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}

PixColorMatrixFilter::PixColorMatrixFilter() : PixFilter(kColorMatrixFragmentShader) {
  samplesInputAtTexelCentres_ = true;
  // The uniform locations are read synchronously on the context queue, so they exist before the
  // setters below use them.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    colorMatrixUniform_ = filterProgram_->uniformIndex("colorMatrix");
    intensityUniform_ = filterProgram_->uniformIndex("intensity");
  });
  setIntensity(1.0f);
  setColorMatrix(identityMatrix());
}

PixColorMatrixFilter::~PixColorMatrixFilter() {
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    foldedReadFramebuffer_.reset();
  });
}

void PixColorMatrixFilter::setIntensity(float intensity) {
  intensity_ = intensity;
  setFloat(intensity, intensityUniform_, filterProgram_);
  // The queue-side copy changes only when the queue reaches this block, so foldedTransform, which
  // reads it there, sees values in the order they were set.
  dispatchAsyncOnContextQueue([this, intensity] { queueIntensity_ = intensity; });
}

void PixColorMatrixFilter::setColorMatrix(const PixMatrix4x4& matrix) {
  colorMatrix_ = matrix;
  setMatrix4f(matrix, colorMatrixUniform_, filterProgram_);
  dispatchAsyncOnContextQueue([this, matrix] { queueColorMatrix_ = matrix; });
}

// The shader computes i * (c * M) + (1 - i) * c with c = (r, g, b, 1), where
// output channel k is the dot product of c with row k of the matrix.
PixColorMatrixFilter::FoldedTransform PixColorMatrixFilter::foldedTransform() const {
  // t.matrix is stored column by column: entry j*3+k weighs input channel j into output k. For
  // example, with the identity and i = 0.5, the diagonal entries are 0.5*1 + 0.5 = 1, the others
  // are 0, the offsets are 0 and the alpha row is (0, 0, 0, 1).
  const PixVector4* rows[4] = {&queueColorMatrix_.one, &queueColorMatrix_.two, &queueColorMatrix_.three,
                               &queueColorMatrix_.four};
  const float i = queueIntensity_;
  FoldedTransform t{};
  for (int k = 0; k < 4; ++k) {
    const float row[4] = {rows[k]->one, rows[k]->two, rows[k]->three, rows[k]->four};
    for (int j = 0; j < 3; ++j) {
      const float keep = (j == k) ? 1.0f - i : 0.0f;
      if (k < 3) t.matrix[j * 3 + k] = i * row[j] + keep;
      else t.alpha[j] = i * row[j];
    }
    // The constant 1 in c turns each row's last entry into an offset; output alpha keeps (1 - i)
    // of the input alpha, which is taken as 1.
    if (k < 3) t.offset[k] = i * row[3];
    else t.alpha[3] = i * row[3] + 1.0f - i;
  }
  return t;
}

bool PixColorMatrixFilter::canFoldIntoSource() const { return !overrideInputSize_ && !preventRendering_; }

void PixColorMatrixFilter::setFoldedIntoSource(GLuint sourceTexture) {
  foldedTexture_ = sourceTexture;
  refreshHandedOnTexture();
}

void PixColorMatrixFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                       GLuint sourceTexture) {
  // When folded, the source has already applied the transform, so no pass is drawn here.
  if (foldedIntoSource()) return;
  PixFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
}

void PixColorMatrixFilter::setInputTexture(GLuint texture, int textureIndex) {
  PixFilter::setInputTexture(texture, textureIndex);
  // A new input texture may be the very texture handed on while folded, so targets may need to be
  // told again.
  refreshHandedOnTexture();
}

void PixColorMatrixFilter::refreshHandedOnTexture() {
  const bool folded = foldedIntoSource();
  // Targets are told only while folded, or on the change back from folded, so an ordinary filter
  // sends no extra notice per input texture.
  if (!folded && !handingOnInput_) return;
  handingOnInput_ = folded;
  notifyTargetsAboutNewOutputTexture();
}

GLuint PixColorMatrixFilter::textureForOutput() {
  // When folded, the output is the source's texture itself, and this filter's framebuffer is not
  // used.
  return foldedIntoSource() ? filterSourceTexture_ : PixFilter::textureForOutput();
}

// Folded, the source's texture already holds this filter's output at its
// output size, upright: read it as it stands.
std::shared_ptr<PixImage> PixColorMatrixFilter::newCGImageFromCurrentlyProcessedOutputWithOrientation(
    PixImageOrientation orientation) {
  std::shared_ptr<PixImage> image;
  bool folded = false;
  dispatchSyncOnContextQueue([&] {
    folded = foldedIntoSource();
    if (!folded) return;
    PixContext::useImageProcessingContext();
    const int width = static_cast<int>(inputTextureSize_.width), height = static_cast<int>(inputTextureSize_.height);
    // An empty size or a failed read binding gives a null image rather than the base class's
    // result.
    if (width <= 0 || height <= 0 || !plat::bindTextureForReading(foldedReadFramebuffer_, filterSourceTexture_))
      return;
    image = std::make_shared<PixImage>(width, height);
    plat::readBoundPixels(width, height, image->data());
  });
  // An unfolded filter reads back through the base class, outside the queue block.
  if (!folded) return PixFilter::newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation);
  return image;
}

}  // namespace pix

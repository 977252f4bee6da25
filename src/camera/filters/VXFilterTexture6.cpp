/*
 * Implements the six-input filter base. The vertex shader passes six coordinate sets through. The
 * constructor looks up the sampler uniform and coordinate attribute of inputs 1..5 once. The
 * setters send index 0 to the PixFilter fields and indices 1..5 into extra_. A frame reaches
 * PixFilter::newFrameReadyAtTime only when it arrives on input 0 and input 0 has a texture.
 * bindAdditionalInputs binds each extra texture, or the empty texture in its place, to units 3..7.
 * Indices outside 0..5 are dropped by every setter, and the getters answer 0 or no rotation for
 * them.
 */
#include "camera/filters/VXFilterTexture6.h"

#include "camera/filters/detail/EmptyInputTexture.h"
#include "pix/GLProgram.h"
#include "pix/PixContext.h"

namespace camera {

// Positions are already in clip space and pass through untouched. Each of the six coordinate
// attributes goes unchanged to its varying, under the same names that attributeNames lists.
const char* const kVXFilterTexture6VertexShaderString = R"(
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
attribute vec4 inputTextureCoordinate2;
attribute vec4 inputTextureCoordinate3;
attribute vec4 inputTextureCoordinate4;
attribute vec4 inputTextureCoordinate5;
attribute vec4 inputTextureCoordinate6;
varying vec2 textureCoordinate;
varying vec2 textureCoordinate2;
varying vec2 textureCoordinate3;
varying vec2 textureCoordinate4;
varying vec2 textureCoordinate5;
varying vec2 textureCoordinate6;
void main() {
  gl_Position = position;
  textureCoordinate = inputTextureCoordinate.xy;
  textureCoordinate2 = inputTextureCoordinate2.xy;
  textureCoordinate3 = inputTextureCoordinate3.xy;
  textureCoordinate4 = inputTextureCoordinate4.xy;
  textureCoordinate5 = inputTextureCoordinate5.xy;
  textureCoordinate6 = inputTextureCoordinate6.xy;
}
)";

// A function-local static, built on the first call and shared by every instance. It lists the same
// seven attributes that the vertex shader above declares.
const std::vector<std::string>& VXFilterTexture6::attributeNames() {
  static const std::vector<std::string> names = {"position",
                                                 "inputTextureCoordinate",
                                                 "inputTextureCoordinate2",
                                                 "inputTextureCoordinate3",
                                                 "inputTextureCoordinate4",
                                                 "inputTextureCoordinate5",
                                                 "inputTextureCoordinate6"};
  return names;
}

VXFilterTexture6::VXFilterTexture6(const std::string& fragmentShader)
    : VXFilterTexture6(kVXFilterTexture6VertexShaderString, fragmentShader) {}

VXFilterTexture6::VXFilterTexture6(const std::string& vertexShader, const std::string& fragmentShader)
    : PixFilter(vertexShader, fragmentShader, attributeNames()) {
  // The lambda captures by reference, which relies on this dispatch finishing before the
  // constructor returns.
  pix::dispatchSyncOnContextQueue([&] {
    pix::PixContext::useImageProcessingContext();
    // Made now, outside any draw, so a first render does not upload.
    detail::emptyInputTexture();
    // extra_[i] is input i + 1, and its shader names carry the suffix i + 2. For i = 0 that gives
    // inputImageTexture2 and inputTextureCoordinate2; for i = 4 it gives inputImageTexture6 and
    // inputTextureCoordinate6.
    for (size_t i = 0; i < extra_.size(); ++i) {
      const std::string suffix = std::to_string(i + 2);
      extra_[i].samplerUniform = filterProgram_->uniformIndex("inputImageTexture" + suffix);
      extra_[i].coordinateAttribute =
          static_cast<GLint>(filterProgram_->attributeIndex("inputTextureCoordinate" + suffix));
      // The attribute array is enabled once here; bindAdditionalInputs only sets its pointer on
      // each draw.
      glEnableVertexAttribArray(static_cast<GLuint>(extra_[i].coordinateAttribute));
    }
  });
}

// Hands out input slots to sources as they connect. While input 0 has no texture, every call
// returns 0. After that, successive calls return 1, 2, 3 and so on, and a seventh connection gets
// 6, which every setter drops.
int VXFilterTexture6::nextAvailableTextureIndex() {
  if (!hasSetFirstTexture_) return 0;
  return ++inputTextureIndex_;
}

// Index 0 fills PixFilter's own source texture and marks input 0 as set, which changes what
// nextAvailableTextureIndex returns.
void VXFilterTexture6::setInputTexture(GLuint texture, int textureIndex) {
  if (textureIndex == 0) {
    filterSourceTexture_ = texture;
    hasSetFirstTexture_ = true;
  } else if (textureIndex > 0 && textureIndex < kInputCount) {
    extra_[textureIndex - 1].texture = texture;
  }
}

void VXFilterTexture6::setInputRotation(pix::PixRotationMode rotation, int textureIndex) {
  if (textureIndex == 0) inputRotation_ = rotation;
  else if (textureIndex > 0 && textureIndex < kInputCount) extra_[textureIndex - 1].rotation = rotation;
}

void VXFilterTexture6::setInputSize(pix::PixSize size, int textureIndex) {
  // A map or layer picture must not resize the output.
  if (textureIndex == 0) PixFilter::setInputSize(size, 0);
}

void VXFilterTexture6::setTextureDelegate(pix::PixTextureDelegate* delegate, int textureIndex) {
  if (textureIndex == 0) firstTextureDelegate_ = delegate;
  else if (textureIndex > 0 && textureIndex < kInputCount) extra_[textureIndex - 1].textureDelegate = delegate;
}

void VXFilterTexture6::newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) {
  // The pictures on inputs 1..5 are sampled by the next frame of input 0;
  // a frame of theirs alone would draw over a stale or missing input 0.
  if (textureIndex != 0 || filterSourceTexture_ == 0) return;
  PixFilter::newFrameReadyAtTime(frameTime, 0);
}

// Tells each delegate, input 0's and those of the extra inputs, that its texture is no longer
// needed, but only while the conserve flag is set. Clearing the flag makes a second call do
// nothing until the flag is set again.
void VXFilterTexture6::releaseInputTexturesIfNeeded() {
  if (!shouldConserveMemoryForNextFrame_) return;
  if (firstTextureDelegate_) firstTextureDelegate_->textureNoLongerNeededForTarget(this);
  for (ExtraInput& input : extra_)
    if (input.textureDelegate) input.textureDelegate->textureNoLongerNeededForTarget(this);
  shouldConserveMemoryForNextFrame_ = false;
}

// Index 0 answers input 0's texture. Indices outside 0..5 answer 0, just as an unconnected input
// does.
GLuint VXFilterTexture6::inputTexture(int textureIndex) const {
  if (textureIndex == 0) return filterSourceTexture_;
  if (textureIndex > 0 && textureIndex < kInputCount) return extra_[textureIndex - 1].texture;
  return 0;
}

pix::PixRotationMode VXFilterTexture6::inputRotation(int textureIndex) const {
  if (textureIndex == 0) return inputRotation_;
  if (textureIndex > 0 && textureIndex < kInputCount) return extra_[textureIndex - 1].rotation;
  return pix::PixRotationNone;
}

// Input k (1..5) sits at extra_[k - 1] on texture unit k + 2, so extra_[0] uses unit 3 and
// extra_[4] uses unit 7. The sampler uniform is given the unit number, not the texture name.
void VXFilterTexture6::bindAdditionalInputs() {
  const GLuint empty = detail::emptyInputTexture();
  for (size_t i = 0; i < extra_.size(); ++i) {
    const ExtraInput& input = extra_[i];
    const GLint unit = static_cast<GLint>(i) + 3;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    // An unconnected input gets the 1 x 1 empty texture, so the unit never keeps a texture bound
    // by an earlier draw.
    glBindTexture(GL_TEXTURE_2D, input.texture != 0 ? input.texture : empty);
    glUniform1i(input.samplerUniform, unit);
    // Each input's coordinates are chosen by that input's own rotation, independent of input 0's,
    // as two floats per vertex.
    glVertexAttribPointer(static_cast<GLuint>(input.coordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0,
                          coordinatesForRotation(input.rotation));
  }
}

}  // namespace camera

/*
 * Reduces a frame to its mean colour. On each render, initializeStagesIfNeeded builds a texture
 * and framebuffer per stage for the current input size. renderToTextureWithVertices then draws
 * each stage from the previous one, and stage 0 from the source texture. When the frame is done,
 * the completion block set in the constructor reads the last stage back through sumLastStage and
 * turns the byte sums into 0..1 components. recreateFilterFBO forgets the input size, so the
 * stages are rebuilt on the next render.
 */
#include "pix/filters/PixAverageColor.h"

#include <cmath>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/gl/QuadDraw.h"
#include "platform/gl/TextureUpload.h"

namespace pix {

const char* const PixAverageColor::kReductionVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform float texelWidth;
uniform float texelHeight;
varying vec2 upperLeftInputTextureCoordinate;
varying vec2 upperRightInputTextureCoordinate;
varying vec2 lowerLeftInputTextureCoordinate;
varying vec2 lowerRightInputTextureCoordinate;
void main() {
  gl_Position = position;
  upperLeftInputTextureCoordinate = inputTextureCoordinate.xy + vec2(-texelWidth, -texelHeight);
  upperRightInputTextureCoordinate = inputTextureCoordinate.xy + vec2(texelWidth, -texelHeight);
  lowerLeftInputTextureCoordinate = inputTextureCoordinate.xy + vec2(-texelWidth, texelHeight);
  lowerRightInputTextureCoordinate = inputTextureCoordinate.xy + vec2(texelWidth, texelHeight);
}
)";

namespace {
const char* const kColorAveragingFragmentShader = R"(precision highp float;
uniform sampler2D inputImageTexture;
varying highp vec2 upperLeftInputTextureCoordinate;
varying highp vec2 upperRightInputTextureCoordinate;
varying highp vec2 lowerLeftInputTextureCoordinate;
varying highp vec2 lowerRightInputTextureCoordinate;
void main() {
  highp vec4 upperLeftColor = texture2D(inputImageTexture, upperLeftInputTextureCoordinate);
  highp vec4 upperRightColor = texture2D(inputImageTexture, upperRightInputTextureCoordinate);
  highp vec4 lowerLeftColor = texture2D(inputImageTexture, lowerLeftInputTextureCoordinate);
  highp vec4 lowerRightColor = texture2D(inputImageTexture, lowerRightInputTextureCoordinate);
  gl_FragColor = 0.25 * (upperLeftColor + upperRightColor + lowerLeftColor + lowerRightColor);
}
)";
}  // namespace

PixAverageColor::PixAverageColor() : PixAverageColor(kColorAveragingFragmentShader) {}

PixAverageColor::PixAverageColor(const std::string& fragmentShader)
    : PixFilter(kReductionVertexShader, fragmentShader) {
  // Each finished frame triggers the read-back and the averaging callback with that frame's time.
  setFrameProcessingCompletionBlock(
      [this](PixOutput*, const plat::MediaTime& time) { extractAverageColorAtFrameTime(time); });
}

PixAverageColor::~PixAverageColor() {
  // GL deletions need the processing context current, so the stage objects are released inside
  // this block on the context queue.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    stageFramebuffers_.clear();
    stageTextures_.clear();
  });
}

// By default every stage uses the filter's single program; subclasses may return another per
// index.
const std::shared_ptr<GLProgram>& PixAverageColor::programForStage(size_t) const { return filterProgram_; }

void PixAverageColor::initializeStagesIfNeeded() {
  const PixSize input = inputTextureSize_;
  // There is nothing to build for an input with no width. The stages are reused while the input
  // size is unchanged.
  if (input.width < 1 || (!stageSizes_.empty() && input == stagesInputSize_)) return;
  stageFramebuffers_.clear();
  stageTextures_.clear();
  stageSizes_.clear();
  stagesInputSize_ = input;
  const double log4 = std::log(4.0);
  // The number of 4x reductions both sides allow. For 640 x 480, floor(log4 640) = 4 and
  // floor(log4 480) = 4, so at most four stages are tried.
  const int reductions = static_cast<int>(
      std::min(std::floor(std::log(double(input.width)) / log4), std::floor(std::log(double(input.height)) / log4)));
  for (int i = 0; i < reductions; ++i) {
    const double scale = std::pow(4.0, i + 1);
    const PixSize size{static_cast<float>(std::floor(input.width / scale)),
                       static_cast<float>(std::floor(input.height / scale))};
    // Continuing the 640 x 480 example, the stages are 160 x 120, 40 x 30 and 10 x 7. The fourth
    // would be 2 x 1, so the loop stops at three.
    if (size.width < 2 || size.height < 2) break;
    stageSizes_.push_back(size);
    auto texture = plat::GlTexture::make();
    // Setup binds on texture unit 1; rendering binds its sources on unit 2.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(outputTextureOptions_.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(outputTextureOptions_.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(outputTextureOptions_.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(outputTextureOptions_.wrapT));
    plat::texImage2D(outputTextureOptions_.internalFormat, static_cast<GLsizei>(size.width),
                     static_cast<GLsizei>(size.height), outputTextureOptions_.format, outputTextureOptions_.type,
                     nullptr);
    auto framebuffer = plat::GlFramebuffer::make();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
      plat::assertionFailed(plat::format("Incomplete filter FBO: %d", static_cast<int>(status)));
    stageTextures_.push_back(std::move(texture));
    stageFramebuffers_.push_back(std::move(framebuffer));
  }
}

void PixAverageColor::recreateFilterFBO() {
  // An empty size never equals an input that passes the width check, so the next render rebuilds
  // every stage.
  stagesInputSize_ = {};
  PixFilter::recreateFilterFBO();
}

void PixAverageColor::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                  GLuint sourceTexture) {
  if (preventRendering_) return;
  initializeStagesIfNeeded();
  // Stage i reads the texture of stage i - 1, so the stages must run in order; the last one holds
  // the few pixels summed on the CPU.
  for (size_t i = 0; i < stageSizes_.size(); ++i) {
    const auto& program = programForStage(i);
    PixContext::setActiveShaderProgram(program);
    glBindFramebuffer(GL_FRAMEBUFFER, stageFramebuffers_[i].get());
    glViewport(0, 0, static_cast<GLsizei>(stageSizes_[i].width), static_cast<GLsizei>(stageSizes_[i].height));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, i == 0 ? sourceTexture : stageTextures_[i - 1].get());
    glUniform1i(program->uniformIndex("inputImageTexture"), 2);
    // This is half an output texel. The stage's input is four times wider, so each of the four
    // fetches lands two input texels from the centre, and a linearly filtered fetch there averages
    // a 2 x 2 block, covering 4 x 4 in all.
    glUniform1f(program->uniformIndex("texelWidth"), 0.5f / stageSizes_[i].width);
    glUniform1f(program->uniformIndex("texelHeight"), 0.5f / stageSizes_[i].height);
    // Only stage 0 uses the caller's texture coordinates, which may rotate the frame. Later stages
    // read upright intermediate textures with the unrotated coordinates.
    plat::drawQuad(static_cast<GLint>(program->attributeIndex("position")), vertices,
                   static_cast<GLint>(program->attributeIndex("inputTextureCoordinate")),
                   i == 0 ? textureCoordinates : coordinatesForRotation(PixRotationNone));
  }
}

bool PixAverageColor::sumLastStage(uint64_t sums[4], uint64_t& count) {
  VX_ASSERT(outputTextureOptions_.internalFormat == GL_RGBA,
            "The output texture internal format for this filter must be GL_RGBA.");
  VX_ASSERT(outputTextureOptions_.type == GL_UNSIGNED_BYTE,
            "The type of the output texture of this filter must be GL_UNSIGNED_BYTE.");
  if (stageSizes_.empty() || preventRendering_) return false;
  const PixSize last = stageSizes_.back();
  // Stage sizes are whole numbers from floor, so rounding gives them back exactly.
  const int width = static_cast<int>(std::lround(last.width)), height = static_cast<int>(std::lround(last.height));
  count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  rawImagePixels_.resize(count * 4);  // follows the stage size
  glBindFramebuffer(GL_FRAMEBUFFER, stageFramebuffers_.back().get());
  // An RGBA byte row is always a multiple of four bytes, so alignment 4 adds no padding and the
  // count * 4 buffer holds the read exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rawImagePixels_.data());
  for (int k = 0; k < 4; ++k) sums[k] = 0;
  // Each term is a byte of at most 255, summed into 64-bit totals.
  for (uint64_t i = 0; i < count; ++i)
    for (int k = 0; k < 4; ++k) sums[k] += rawImagePixels_[i * 4 + static_cast<uint64_t>(k)];
  return true;
}

void PixAverageColor::extractAverageColorAtFrameTime(const plat::MediaTime& time) {
  uint64_t sums[4], count = 0;
  // With no stage, or with rendering prevented, this frame gets no callback.
  if (!sumLastStage(sums, count)) return;
  if (!colorAverageProcessingFinishedBlock_) return;
  // For example, a last stage of 70 pixels whose red bytes sum to 8925 gives red = 8925 / 70 / 255
  // = 0.5.
  const float n = static_cast<float>(count);
  colorAverageProcessingFinishedBlock_(static_cast<float>(sums[0]) / n / 255.0f, static_cast<float>(sums[1]) / n / 255.0f,
                                       static_cast<float>(sums[2]) / n / 255.0f, static_cast<float>(sums[3]) / n / 255.0f,
                                       time);
}

}  // namespace pix

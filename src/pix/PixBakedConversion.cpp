/*
 * Keeps one shader program for the camera's YUV-to-RGB pass, with the current matrix and offset
 * written in as literals. programFor counts calls and bakes a new program when the matrix or
 * offset differs and at least kFramesBetweenBakes calls have passed since the last bake. Otherwise
 * it returns null, so the caller draws with the uniform program.
 */
#include "pix/PixBakedConversion.h"

#include <cstdio>
#include <string>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixFilter.h"

namespace pix {

namespace {

// Planes on texture units 4 (luminance) and 5 (chrominance), as the camera binds them.
std::string bakedConversionShader(const std::array<GLfloat, 9>& columns, const std::array<GLfloat, 3>& offset) {
  // %.9e keeps every float exactly and always reads as a GLSL float literal.
  char matrix[9 * 20], shift[3 * 20];
  // Each %.9e value takes at most 16 characters plus ", ", so 20 per value fits both buffers; 0.5,
  // for example, becomes 5.000000000e-01.
  std::snprintf(matrix, sizeof matrix, "%.9e, %.9e, %.9e, %.9e, %.9e, %.9e, %.9e, %.9e, %.9e", columns[0],
                columns[1], columns[2], columns[3], columns[4], columns[5], columns[6], columns[7], columns[8]);
  std::snprintf(shift, sizeof shift, "%.9e, %.9e, %.9e", offset[0], offset[1], offset[2]);
  // Chrominance is read from .r and .a of the second plane, so yuv is (Y, Cb, Cr); mat3 takes its
  // nine values column by column.
  return std::string("precision highp float; varying highp vec2 textureCoordinate; uniform highp sampler2D "
                     "luminanceTexture; uniform highp sampler2D chrominanceTexture; void main() { highp vec3 yuv = "
                     "vec3(texture2D(luminanceTexture, textureCoordinate).r, texture2D(chrominanceTexture, "
                     "textureCoordinate).ra); gl_FragColor = vec4(mat3(") +
         matrix + ") * yuv + vec3(" + shift + "), 1); }";
}

}  // namespace

GLProgram* PixBakedConversion::programFor(const std::array<GLfloat, 9>& columns, const std::array<GLfloat, 3>& offset) {
  // The counter stops at kFramesBetweenBakes so it cannot wrap, and starting there lets the first
  // matrix bake at once.
  if (framesSinceBake_ < kFramesBetweenBakes) ++framesSinceBake_;
  // The comparison is exact float equality, so any change, however small, counts as a new matrix.
  const bool same = program_ && columns == columns_ && offset == offset_;
  if (!same) {
    // For example, after a bake the counter is 0; a matrix change 10 calls later returns null
    // until the 30th call after the bake, which bakes the matrix of that call.
    if (framesSinceBake_ < kFramesBetweenBakes) return nullptr;
    // Made here rather than in the context's program cache, which keeps
    // every program it ever made.
    PixContext::useImageProcessingContext();
    // Replacing program_ releases this object's hold on the previous baked program.
    program_ = std::make_shared<GLProgram>(kPixVertexShaderString, bakedConversionShader(columns, offset));
    program_->addAttribute("position");
    program_->addAttribute("inputTextureCoordinate");
    program_->linkOrAbort();
    positionAttribute_ = static_cast<GLint>(program_->attributeIndex("position"));
    textureCoordinateAttribute_ = static_cast<GLint>(program_->attributeIndex("inputTextureCoordinate"));
    // The program is made current before its sampler units are set, because glUniform acts on the
    // current program; the units are set once per bake.
    PixContext::setActiveShaderProgram(program_);
    glUniform1i(program_->uniformIndex("luminanceTexture"), 4);
    glUniform1i(program_->uniformIndex("chrominanceTexture"), 5);
    columns_ = columns;
    offset_ = offset;
    framesSinceBake_ = 0;
  }
  // A reused program is made current again, since other passes may have switched programs since
  // the last frame.
  PixContext::setActiveShaderProgram(program_);
  return program_.get();
}

}  // namespace pix

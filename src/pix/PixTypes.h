#pragma once
// Value types shared by every class of the pipeline.
#include <GLES2/gl2.h>

#include "platform/gl/TextureUpload.h"

namespace pix {

struct PixSize {
  float width = 0;
  float height = 0;
  bool isZero() const { return width == 0 && height == 0; }
  friend bool operator==(const PixSize& a, const PixSize& b) { return a.width == b.width && a.height == b.height; }
};

struct PixPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const PixPoint& a, const PixPoint& b) { return a.x == b.x && a.y == b.y; }
};

// How a target turns an incoming texture. Modes 1, 2, 5 and 6 are quarter
// turns: the target swaps width and height.
enum PixRotationMode : int {
  PixRotationNone = 0,
  PixRotationLeft = 1,
  PixRotationRight = 2,
  PixRotationFlipVertical = 3,
  PixRotationFlipHorizontal = 4,
  PixRotationRightFlipVertical = 5,
  PixRotationRightFlipHorizontal = 6,
  PixRotation180 = 7,
};

inline bool isQuarterTurn(PixRotationMode mode) {
  return mode == PixRotationLeft || mode == PixRotationRight || mode == PixRotationRightFlipVertical ||
         mode == PixRotationRightFlipHorizontal;
}

// Parameters for making an output texture. The default format is BGRA with
// RGBA storage; uploads go through plat::texImage2D, which accepts that pair.
struct PixTextureOptions {
  GLenum minFilter = GL_LINEAR;
  GLenum magFilter = GL_LINEAR;
  GLenum wrapS = GL_CLAMP_TO_EDGE;
  GLenum wrapT = GL_CLAMP_TO_EDGE;
  GLenum internalFormat = GL_RGBA;
  GLenum format = plat::kGLBGRA;
  GLenum type = GL_UNSIGNED_BYTE;
};

struct PixVector3 {
  float one = 0, two = 0, three = 0;
};
struct PixVector4 {
  float one = 0, two = 0, three = 0, four = 0;
};
struct PixMatrix3x3 {
  PixVector3 one, two, three;
};
struct PixMatrix4x4 {
  PixVector4 one, two, three, four;
};

// Device and image orientations of the capture operations.
enum class PixDeviceOrientation : int { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3,
                                        LandscapeRight = 4, FaceUp = 5, FaceDown = 6 };
enum class PixImageOrientation : int { Up = 0, Down = 1, Left = 2, Right = 3 };

}  // namespace pix

namespace pix {

// The largest size with the aspect ratio of `aspect` that fits inside `bounds`.
inline PixSize aspectFitSize(PixSize aspect, PixSize bounds) {
  if (aspect.width <= 0 || aspect.height <= 0) return {0, 0};
  float scale = bounds.width / aspect.width;
  if (bounds.height / aspect.height < scale) scale = bounds.height / aspect.height;
  return {aspect.width * scale, aspect.height * scale};
}

}  // namespace pix

#pragma once
// Base of the application's shader filters with extra inputs: up to six
// input textures, input 0 the image being filtered and inputs 1 to 5 the
// pictures the shader samples (maps, lookups, layers). Inputs 0..5 sit on
// texture units 2..7. An input never connected is bound to a 1 x 1
// transparent texture, so a shader that reads it sees nothing rather than
// whatever another filter left on unit 0. Only input 0 sizes the output and
// starts a render; the pictures on the other inputs are sampled as they stand.
#include <array>
#include <string>
#include <vector>

#include "pix/PixFilter.h"

namespace camera {

extern const char* const kVXFilterTexture6VertexShaderString;

class VXFilterTexture6 : public pix::PixFilter {
 public:
  static constexpr int kInputCount = 6;

  explicit VXFilterTexture6(const std::string& fragmentShader);
  VXFilterTexture6(const std::string& vertexShader, const std::string& fragmentShader);

  // 0 until input 0 has a texture; after that 1, 2, 3... (never reset).
  int nextAvailableTextureIndex() override;
  void setInputTexture(GLuint texture, int textureIndex) override;
  void setInputRotation(pix::PixRotationMode rotation, int textureIndex) override;
  void setInputSize(pix::PixSize size, int textureIndex) override;
  void setTextureDelegate(pix::PixTextureDelegate* delegate, int textureIndex) override;
  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  void releaseInputTexturesIfNeeded() override;

  // This filter's work on one colour as a GLSL function
  // `highp vec4 look(highp vec4 colour)` that reads input 1 as the sampler
  // `lookTexture`, so another pass can end with it; empty for filters whose
  // work needs more than the colour at the fragment.
  virtual std::string lookFunction() const { return {}; }

  // Texture of an extra input (1..5); 0 when not connected.
  GLuint inputTexture(int textureIndex) const;
  pix::PixRotationMode inputRotation(int textureIndex) const;

 protected:
  void bindAdditionalInputs() override;
  // The attributes every program of these filters binds, in location order,
  // so programs drawing one frame share their attribute arrays.
  static const std::vector<std::string>& attributeNames();

 private:
  struct ExtraInput {
    GLuint texture = 0;
    pix::PixRotationMode rotation = pix::PixRotationNone;
    GLint samplerUniform = -1;
    GLint coordinateAttribute = -1;
    pix::PixTextureDelegate* textureDelegate = nullptr;  // not owned
  };
  // Inputs 1..5 at [0..4].
  std::array<ExtraInput, kInputCount - 1> extra_;
  int inputTextureIndex_ = 0;
  bool hasSetFirstTexture_ = false;
};

}  // namespace camera

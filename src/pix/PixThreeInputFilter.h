#pragma once
// A filter with three input textures (indices 0, 1, 2); renders once all
// three have a frame, or when a moving picture meets a still one on the
// input its rule compares with.
#include "pix/PixTwoInputFilter.h"

namespace pix {

extern const char* const kPixThreeInputTextureVertexShaderString;

class PixThreeInputFilter : public PixTwoInputFilter {
 public:
  explicit PixThreeInputFilter(const std::string& fragmentShader);
  PixThreeInputFilter(const std::string& vertexShader, const std::string& fragmentShader);

  void disableThirdFrameCheck() { thirdFrameCheckDisabled_ = true; }

  void releaseInputTexturesIfNeeded() override;
  int nextAvailableTextureIndex() override { return hasSetSecondTexture_ ? 2 : (hasSetFirstTexture_ ? 1 : 0); }
  void setInputTexture(GLuint texture, int textureIndex) override;
  void setInputSize(PixSize size, int textureIndex) override;
  void setInputRotation(PixRotationMode rotation, int textureIndex) override;
  PixSize rotatedSize(PixSize size, int textureIndex) const override;
  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  void setTextureDelegate(PixTextureDelegate* delegate, int textureIndex) override;

 protected:
  void bindAdditionalInputs() override;

  GLint filterThirdTextureCoordinateAttribute_ = -1;
  GLint filterInputTextureUniform3_ = -1;
  GLuint filterSourceTexture3_ = 0;
  PixRotationMode inputRotation3_ = PixRotationNone;
  PixTextureDelegate* thirdTextureDelegate_ = nullptr;  // not owned
  plat::MediaTime thirdFrameTime_;
  bool hasReceivedThirdFrame_ = false;
  bool thirdFrameCheckDisabled_ = false;
  bool hasSetSecondTexture_ = false;
};

}  // namespace pix

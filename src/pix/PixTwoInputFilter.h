#pragma once
// A filter with two input textures, each attached by its own source (index 0
// and 1). It renders when it has a frame on both inputs, or at once when a
// moving picture meets a still one (indefinite frame time), so a camera
// blended with a picture renders every camera frame.
#include "pix/PixFilter.h"

namespace pix {

extern const char* const kPixTwoInputTextureVertexShaderString;

class PixTwoInputFilter : public PixFilter {
 public:
  explicit PixTwoInputFilter(const std::string& fragmentShader);
  PixTwoInputFilter(const std::string& vertexShader, const std::string& fragmentShader,
                    const std::vector<std::string>& attributes = {"position", "inputTextureCoordinate",
                                                                  "inputTextureCoordinate2"});

  void disableFirstFrameCheck() { firstFrameCheckDisabled_ = true; }
  void disableSecondFrameCheck() { secondFrameCheckDisabled_ = true; }

  void releaseInputTexturesIfNeeded() override;
  int nextAvailableTextureIndex() override { return hasSetFirstTexture_ ? 1 : 0; }
  void setInputTexture(GLuint texture, int textureIndex) override;
  void setInputSize(PixSize size, int textureIndex) override;
  void setInputRotation(PixRotationMode rotation, int textureIndex) override;
  PixSize rotatedSize(PixSize size, int textureIndex) const override;
  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  void setTextureDelegate(PixTextureDelegate* delegate, int textureIndex) override;

 protected:
  void bindAdditionalInputs() override;

  GLint filterSecondTextureCoordinateAttribute_ = -1;
  GLint filterInputTextureUniform2_ = -1;
  GLuint filterSourceTexture2_ = 0;
  PixRotationMode inputRotation2_ = PixRotationNone;
  PixTextureDelegate* secondTextureDelegate_ = nullptr;  // not owned
  bool hasSetFirstTexture_ = false;
  bool hasReceivedFirstFrame_ = false, hasReceivedSecondFrame_ = false;
  plat::MediaTime firstFrameTime_, secondFrameTime_;
  bool firstFrameCheckDisabled_ = false, secondFrameCheckDisabled_ = false;
};

}  // namespace pix

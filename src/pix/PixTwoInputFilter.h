#pragma once
// A filter with two input textures, each attached by its own source (index 0
// and 1). It renders when it has a frame on every input, or at once when a
// moving picture meets a still one (indefinite frame time), so a camera
// blended with a picture renders every camera frame. Subclasses with more
// inputs (up to kMaximumInputs) only say how many they have.
#include <array>

#include "pix/PixFilter.h"

namespace pix {

extern const char* const kPixTwoInputTextureVertexShaderString;

class PixTwoInputFilter : public PixFilter {
 public:
  static constexpr int kMaximumInputs = 3;

  explicit PixTwoInputFilter(const std::string& fragmentShader);
  PixTwoInputFilter(const std::string& vertexShader, const std::string& fragmentShader,
                    const std::vector<std::string>& attributes = {"position", "inputTextureCoordinate",
                                                                  "inputTextureCoordinate2"});

  void disableFirstFrameCheck() { slots_[0].frameCheckDisabled = true; }
  void disableSecondFrameCheck() { slots_[1].frameCheckDisabled = true; }

  void releaseInputTexturesIfNeeded() override;
  int nextAvailableTextureIndex() override;
  void setInputTexture(GLuint texture, int textureIndex) override;
  void setInputSize(PixSize size, int textureIndex) override;
  void setInputRotation(PixRotationMode rotation, int textureIndex) override;
  PixSize rotatedSize(PixSize size, int textureIndex) const override;
  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  void setTextureDelegate(PixTextureDelegate* delegate, int textureIndex) override;

 protected:
  // What one input holds. Input 0's texture, rotation and delegate are the
  // filter's own (filterSourceTexture_, inputRotation_, firstTextureDelegate_).
  struct InputSlot {
    GLuint texture = 0;
    PixRotationMode rotation = PixRotationNone;
    PixTextureDelegate* delegate = nullptr;  // not owned
    GLint coordinateAttribute = -1;
    GLint textureUniform = -1;
    bool hasSetTexture = false;
    bool hasReceivedFrame = false;
    bool frameCheckDisabled = false;
    plat::MediaTime frameTime;
  };

  PixTwoInputFilter(const std::string& vertexShader, const std::string& fragmentShader,
                    const std::vector<std::string>& attributes, int inputCount);

  void bindAdditionalInputs() override;
  // The time handed on with a rendered frame.
  virtual plat::MediaTime frameTimeToPassOn(const plat::MediaTime& frameTime) const;

  int inputCount() const { return inputCount_; }
  // The slot of a texture index; indices past the last input address the last.
  int slotIndex(int textureIndex) const;
  GLuint& sourceTexture(int slot) { return slot == 0 ? filterSourceTexture_ : slots_[slot].texture; }
  PixRotationMode& rotation(int slot) { return slot == 0 ? inputRotation_ : slots_[slot].rotation; }
  PixRotationMode rotation(int slot) const { return slot == 0 ? inputRotation_ : slots_[slot].rotation; }
  PixTextureDelegate*& delegate(int slot) { return slot == 0 ? firstTextureDelegate_ : slots_[slot].delegate; }

  std::array<InputSlot, kMaximumInputs> slots_;

 private:
  bool allFramesReceived() const;
  int inputCount_;
};

}  // namespace pix

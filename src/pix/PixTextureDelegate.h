#pragma once

namespace pix {

class PixInput;

// Told by a target when it has finished with the texture its source gave it.
class PixTextureDelegate {
 public:
  virtual ~PixTextureDelegate() = default;
  virtual void textureNoLongerNeededForTarget(PixInput* target) = 0;
};

}  // namespace pix

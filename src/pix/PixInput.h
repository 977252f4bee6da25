#pragma once
// Every consumer of frames: filters, groups, the view and the other sinks.
// Sources call these on the context queue (attachment calls hop onto it).
#include <GLES2/gl2.h>

#include "pix/PixTypes.h"
#include "platform/media/MediaTime.h"

namespace pix {

class PixTextureDelegate;

class PixInput {
 public:
  virtual ~PixInput() = default;
  // A new frame is in the texture given for `textureIndex`; render it now.
  virtual void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) = 0;
  virtual void setInputTexture(GLuint texture, int textureIndex) = 0;
  // Whom to tell when the input texture is no longer needed (not owned).
  virtual void setTextureDelegate(PixTextureDelegate* delegate, int textureIndex) = 0;
  virtual int nextAvailableTextureIndex() = 0;
  virtual void setInputSize(PixSize size, int textureIndex) = 0;
  virtual void setInputRotation(PixRotationMode rotation, int textureIndex) = 0;
  // The largest size this target needs; zero means no limit.
  virtual PixSize maximumOutputSize() = 0;
  virtual void endProcessing() = 0;
  virtual bool shouldIgnoreUpdatesToThisTarget() = 0;
  virtual bool enabled() = 0;
  virtual void conserveMemoryForNextFrame() = 0;
  virtual bool wantsMonochromeInput() = 0;
  virtual void setCurrentlyReceivingMonochromeInput(bool value) = 0;
};

}  // namespace pix

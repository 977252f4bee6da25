#pragma once
// Delivers the sound of the session's microphone to a delegate on a queue it
// names: one buffer of mono 44.1 kHz samples per video frame interval.
#include "platform/media/CaptureDataOutput.h"

namespace plat {

class CaptureAudioDataOutput : public CaptureDataOutput {
 public:
  MediaType mediaType() const override { return MediaType::Audio; }
};

}  // namespace plat

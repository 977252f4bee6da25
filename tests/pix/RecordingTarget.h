/*
 * Stands in for a pipeline target. Each override stores what it receives in the matching public
 * field, and several of them also append a short text entry to calls, so a test can check the
 * order of messages a source sends. The test sets the flags and nextIndex beforehand to steer the
 * source's choices.
 */
#pragma once
// A target that records every message it gets, for the source/target tests.
#include <string>
#include <vector>

#include "pix/PixInput.h"
#include "pix/PixTextureDelegate.h"
#include "platform/core/Format.h"

namespace vxtest {

class RecordingTarget : public pix::PixInput {
 public:
  std::vector<std::string> calls;
  GLuint texture = 0;
  pix::PixSize size;
  pix::PixRotationMode rotation = pix::PixRotationNone;
  pix::PixTextureDelegate* delegate = nullptr;
  plat::MediaTime lastTime;
  int frames = 0;
  bool ignoreUpdates = false;
  bool monochrome = false;
  bool isEnabled = true;
  bool receivingMonochrome = false;
  int nextIndex = 0;

  void newFrameReadyAtTime(const plat::MediaTime& t, int i) override {
    lastTime = t;
    ++frames;
    calls.push_back(plat::format("frame@%d", i));
  }
  void setInputTexture(GLuint t, int i) override {
    texture = t;
    // Only whether a texture arrived is logged, as 1 or 0, so the entries do not depend on texture
    // names.
    calls.push_back(plat::format("texture %d@%d", static_cast<int>(t != 0), i));
  }
  void setTextureDelegate(pix::PixTextureDelegate* d, int i) override {
    delegate = d;
    calls.push_back(plat::format("delegate %d@%d", static_cast<int>(d != nullptr), i));
  }
  int nextAvailableTextureIndex() override { return nextIndex; }
  void setInputSize(pix::PixSize s, int i) override {
    size = s;
    calls.push_back(plat::format("size %dx%d@%d", static_cast<int>(s.width), static_cast<int>(s.height), i));
  }
  void setInputRotation(pix::PixRotationMode r, int i) override {
    rotation = r;
    calls.push_back(plat::format("rotation %d@%d", static_cast<int>(r), i));
  }
  pix::PixSize maximumOutputSize() override { return {}; }
  void endProcessing() override { calls.push_back("end"); }
  bool shouldIgnoreUpdatesToThisTarget() override { return ignoreUpdates; }
  bool enabled() override { return isEnabled; }
  void conserveMemoryForNextFrame() override { calls.push_back("conserve"); }
  bool wantsMonochromeInput() override { return monochrome; }
  // This state is stored but not logged, so calls stays the same whatever monochrome state a
  // source reports.
  void setCurrentlyReceivingMonochromeInput(bool v) override { receivingMonochrome = v; }
};

}  // namespace vxtest

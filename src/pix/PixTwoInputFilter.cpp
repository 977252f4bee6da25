/*
 * Extends the one-input filter to two or more inputs, each with its own texture, rotation,
 * delegate and arrival state in a slot. Inputs after the first bind their textures to units 3 and
 * up. Frames are gathered per slot, and the filter renders once every slot has one, or when a
 * timed frame meets a still picture. Any texture index is clamped onto the slots.
 */
#include "pix/PixTwoInputFilter.h"

#include <algorithm>
#include <string>

#include "pix/GLProgram.h"
#include "pix/PixContext.h"

namespace pix {

const char* const kPixTwoInputTextureVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; attribute vec4 inputTextureCoordinate2; "
    "varying vec2 textureCoordinate; varying vec2 textureCoordinate2; void main() { gl_Position = position; "
    "textureCoordinate = inputTextureCoordinate.xy; textureCoordinate2 = inputTextureCoordinate2.xy; }";

PixTwoInputFilter::PixTwoInputFilter(const std::string& fragmentShader)
    : PixTwoInputFilter(kPixTwoInputTextureVertexShaderString, fragmentShader) {}

PixTwoInputFilter::PixTwoInputFilter(const std::string& vertexShader, const std::string& fragmentShader,
                                     const std::vector<std::string>& attributes)
    : PixTwoInputFilter(vertexShader, fragmentShader, attributes, 2) {}

PixTwoInputFilter::PixTwoInputFilter(const std::string& vertexShader, const std::string& fragmentShader,
                                     const std::vector<std::string>& attributes, int inputCount)
    : PixFilter(vertexShader, fragmentShader, attributes), inputCount_(inputCount) {
  // Attribute and uniform lookup and the attribute enable need the GL context, so they run
  // synchronously on its queue.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // Only inputs from the second onwards are set up here. Example: i = 1 looks up
    // "inputTextureCoordinate2" and "inputImageTexture2".
    for (int i = 1; i < inputCount_; ++i) {
      const std::string number = std::to_string(i + 1);
      InputSlot& slot = slots_[static_cast<size_t>(i)];
      slot.coordinateAttribute =
          static_cast<GLint>(filterProgram_->attributeIndex("inputTextureCoordinate" + number));
      slot.textureUniform = filterProgram_->uniformIndex("inputImageTexture" + number);
      glEnableVertexAttribArray(static_cast<GLuint>(slot.coordinateAttribute));
    }
  });
}

// Example with two inputs: index 5 maps to slot 1, and index -1 maps to slot 0.
int PixTwoInputFilter::slotIndex(int textureIndex) const { return std::clamp(textureIndex, 0, inputCount_ - 1); }

void PixTwoInputFilter::bindAdditionalInputs() {
  // Input i samples texture unit 2 + i (the first input uses unit 2).
  for (int i = 1; i < inputCount_; ++i) {
    const InputSlot& slot = slots_[static_cast<size_t>(i)];
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE2 + i));
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    glUniform1i(slot.textureUniform, 2 + i);
    // Each input uses the coordinate table for its own rotation.
    glVertexAttribPointer(static_cast<GLuint>(slot.coordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0,
                          coordinatesForRotation(slot.rotation));
  }
}

void PixTwoInputFilter::releaseInputTexturesIfNeeded() {
  // The delegates are told only when memory conservation was requested. The flag is then cleared,
  // so this happens at most once per request.
  if (!shouldConserveMemoryForNextFrame_) return;
  for (int i = 0; i < inputCount_; ++i)
    if (PixTextureDelegate* d = delegate(i)) d->textureNoLongerNeededForTarget(this);
  shouldConserveMemoryForNextFrame_ = false;
}

int PixTwoInputFilter::nextAvailableTextureIndex() {
  // Past the last input that has been given a texture; the last input's own
  // texture does not count.
  for (int i = inputCount_ - 2; i >= 0; --i)
    if (slots_[static_cast<size_t>(i)].hasSetTexture) return i + 1;
  // Example with three inputs where only slot 1 was set: i = 1 matches and 2 is returned.
  return 0;
}

void PixTwoInputFilter::setInputTexture(GLuint texture, int textureIndex) {
  const int slot = slotIndex(textureIndex);
  sourceTexture(slot) = texture;
  // The last slot is never marked as set, so once the others are taken, new sources keep going to
  // the last index.
  if (slot < inputCount_ - 1) slots_[static_cast<size_t>(slot)].hasSetTexture = true;
}

void PixTwoInputFilter::setInputSize(PixSize size, int textureIndex) {
  const int slot = slotIndex(textureIndex);
  // Only the first input's size sets the filter's own input size.
  if (slot == 0) PixFilter::setInputSize(size, 0);
  // A zero size frees the slot, so nextAvailableTextureIndex can hand it out again.
  if (slot < inputCount_ - 1 && size.isZero()) slots_[static_cast<size_t>(slot)].hasSetTexture = false;
}

void PixTwoInputFilter::setInputRotation(PixRotationMode mode, int textureIndex) {
  rotation(slotIndex(textureIndex)) = mode;
}

PixSize PixTwoInputFilter::rotatedSize(PixSize size, int textureIndex) const {
  // A quarter turn swaps width and height. Example: 640 x 480 becomes 480 x 640.
  if (isQuarterTurn(rotation(slotIndex(textureIndex)))) return {size.height, size.width};
  return size;
}

bool PixTwoInputFilter::allFramesReceived() const {
  for (int i = 0; i < inputCount_; ++i)
    if (!slots_[static_cast<size_t>(i)].hasReceivedFrame) return false;
  return true;
}

plat::MediaTime PixTwoInputFilter::frameTimeToPassOn(const plat::MediaTime&) const {
  // Passes on the first input's time, unless it is indefinite (a still picture), in which case the
  // second input's time is used.
  return slots_[0].frameTime.isIndefinite() ? slots_[1].frameTime : slots_[0].frameTime;
}

void PixTwoInputFilter::newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) {
  // Reset on every incoming frame to the current number of targets.
  outputTextureRetainCount_ = static_cast<uint32_t>(targets_.size());
  // A frame that arrives while every slot already holds one is ignored.
  if (allFramesReceived()) return;
  const int index = slotIndex(textureIndex);
  InputSlot& arrived = slots_[static_cast<size_t>(index)];
  arrived.hasReceivedFrame = true;
  arrived.frameTime = frameTime;
  for (int i = 0; i < inputCount_; ++i) {
    InputSlot& other = slots_[static_cast<size_t>(i)];
    // A slot with the frame check disabled counts as received whenever any other input delivers a
    // frame.
    if (i != index && other.frameCheckDisabled) other.hasReceivedFrame = true;
  }
  // The first input compares with the second; every other with the first.
  const InputSlot& compared = slots_[index == 0 ? 1 : 0];
  // Example: input 1 brings a timed frame while input 0 holds a still picture with an indefinite
  // time. The filter renders at once instead of waiting.
  const bool movingMeetsStill = !frameTime.isIndefinite() && compared.frameTime.isIndefinite();
  if (allFramesReceived() || movingMeetsStill) {
    PixFilter::newFrameReadyAtTime(frameTimeToPassOn(frameTime), 0);
    // All slots are cleared after rendering, so the next set is gathered from scratch.
    for (int i = 0; i < inputCount_; ++i) slots_[static_cast<size_t>(i)].hasReceivedFrame = false;
  }
}

void PixTwoInputFilter::setTextureDelegate(PixTextureDelegate* textureDelegate, int textureIndex) {
  delegate(slotIndex(textureIndex)) = textureDelegate;
}

}  // namespace pix

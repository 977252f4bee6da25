#pragma once
// The process-wide GL context and its serial context queue. Every GL call of
// the pipeline runs on that queue's thread, the only thread on which the
// context is ever current. Code submits work with dispatchSyncOnContextQueue /
// dispatchAsyncOnContextQueue; both run the block inline when the caller is
// already on the queue, so nested calls never deadlock.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pix/PixTypes.h"

namespace plat {
class EglContext;
class SerialQueue;
}  // namespace plat

namespace pix {

class GLProgram;
class PixImage;

// Runs `block` on the context queue and returns when it has run.
void dispatchSyncOnContextQueue(const std::function<void()>& block);
// Submits `block` and returns at once; inline (finished on return) when the
// caller is on the context queue.
void dispatchAsyncOnContextQueue(std::function<void()> block);

class PixContext {
 public:
  static void* contextKey();
  static PixContext& sharedImageProcessingContext();
  static plat::SerialQueue& sharedContextQueue();
  // Makes the shared context current on the calling thread (the context queue).
  static void useImageProcessingContext();
  // Makes `program` active; re-activating the current program issues no GL call.
  static void setActiveShaderProgram(const std::shared_ptr<GLProgram>& program);
  static GLint maximumTextureSizeForThisDevice();
  static GLint maximumTextureUnitsForThisDevice();
  static GLint maximumVaryingVectorsForThisDevice();
  static bool deviceSupportsOpenGLESExtension(const std::string& name);
  static bool deviceSupportsRedTextures();
  static bool deviceSupportsFramebufferReads();
  static PixSize sizeThatFitsWithinATextureForSize(PixSize size);
  // The fitting rule with an explicit maximum side.
  static PixSize sizeThatFits(PixSize size, float maximum);
  // There is no zero-copy texture cache here: uploads and read-backs are the
  // plain glTexImage2D / glReadPixels paths.
  static constexpr bool supportsFastTextureUpload() { return false; }

  PixContext();
  PixContext(const PixContext&) = delete;
  PixContext& operator=(const PixContext&) = delete;

  // Presents the bound renderbuffer: reads the framebuffer it is attached
  // to (bound as well) into `frame`, of the renderbuffer's size, as upright
  // RGBA rows, top row first, as a screen shows it. Runs on the context queue.
  void presentBufferForDisplay(PixImage& frame);

  // Cached programs by source pair; never evicted. Runs on the context queue.
  std::shared_ptr<GLProgram> programForVertexShaderString(const std::string& vertexShader,
                                                          const std::string& fragmentShader);
  // A context to share objects with; only before the context is made.
  void useSharegroup(const plat::EglContext* sharegroup);
  // The GL context, made on first use (current on the calling thread then).
  plat::EglContext& context();
  std::unique_ptr<plat::EglContext> createContext();

  const std::shared_ptr<GLProgram>& currentShaderProgram() const { return currentShaderProgram_; }
  void setCurrentShaderProgram(std::shared_ptr<GLProgram> program) { currentShaderProgram_ = std::move(program); }
  plat::SerialQueue& contextQueue() { return *contextQueue_; }

 private:
  plat::SerialQueue* contextQueue_;  // never released
  std::map<std::string, std::shared_ptr<GLProgram>> shaderProgramCache_;
  std::unique_ptr<plat::EglContext> context_;
  const plat::EglContext* sharegroup_ = nullptr;
  std::shared_ptr<GLProgram> currentShaderProgram_;
  std::vector<uint8_t> rowScratch_;  // context queue only
};

}  // namespace pix

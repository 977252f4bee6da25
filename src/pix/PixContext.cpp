/*
 * Owns the single GL context, its serial queue and a cache of linked programs, and answers
 * device-limit questions. Every query that touches GL (limits, the extension list) hops onto the
 * context queue synchronously and makes the context current first, and each answer is computed
 * once per process and kept in a function-local static. The context is built lazily by context(),
 * so useSharegroup has to come before the first GL use. The active program is tracked so that
 * activating it again is skipped, and presentBufferForDisplay reads a frame back on the queue and
 * turns it upright.
 */
#include "pix/PixContext.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>

#include "pix/GLProgram.h"
#include "pix/PixImage.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/gl/EglContext.h"
#include "platform/gl/GlThread.h"

namespace pix {

namespace {
// Holds its own address once the shared context has been built, so contextKey() returns null
// before the first PixContext exists and a fixed non-null tag afterwards.
void* gContextKey = nullptr;

// Reads one GL integer on the context queue; the result stays 0 if the query leaves it untouched.
GLint queryInteger(GLenum name) {
  GLint value = 0;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    glGetIntegerv(name, &value);
  });
  return value;
}

const std::set<std::string>& extensionNames() {
  static std::once_flag once;
  static std::set<std::string> names;
  // call_once makes concurrent first callers wait for the single parse; the set never changes
  // after that, so later readers share it without a lock.
  std::call_once(once, [] {
    dispatchSyncOnContextQueue([] {
      PixContext::useImageProcessingContext();
      const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
      // A null extension string counts as empty and leaves the set empty.
      std::string text = list ? list : "";
      size_t start = 0;
      // Splits on single spaces and skips the empty pieces that doubled or trailing spaces leave.
      // For "A B", the range [0,1) gives "A"; then no space is found, so end becomes 3 and "B" is
      // taken; start then becomes 4 and the loop ends.
      while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) names.insert(text.substr(start, end - start));
        start = end + 1;
      }
    });
  });
  return names;
}
}  // namespace

void dispatchSyncOnContextQueue(const std::function<void()>& block) {
  plat::SerialQueue& queue = PixContext::sharedContextQueue();
  if (plat::SerialQueue::current() == &queue) block();
  else queue.sync(block);
}

void dispatchAsyncOnContextQueue(std::function<void()> block) {
  plat::SerialQueue& queue = PixContext::sharedContextQueue();
  if (plat::SerialQueue::current() == &queue) block();
  else queue.async(std::move(block));
}

PixContext::PixContext() : contextQueue_(new plat::SerialQueue("org.vexlo.Pix.openGLESContextQueue")) {
  gContextKey = &gContextKey;
  // GL objects belong to the shared context's queue.
  plat::setGlThreadCheck([] { return PixContext::sharedContextQueue().isCurrent(); });
}

void* PixContext::contextKey() { return gContextKey; }

PixContext& PixContext::sharedImageProcessingContext() {
  // Lives to the end of the process, as does its queue's thread.
  static PixContext* shared = new PixContext();
  return *shared;
}

plat::SerialQueue& PixContext::sharedContextQueue() { return sharedImageProcessingContext().contextQueue(); }

void PixContext::useImageProcessingContext() {
  plat::EglContext& context = sharedImageProcessingContext().context();
  // Skips make-current when the context is already current on this thread; the first call also
  // creates the context through context().
  if (!context.isCurrent()) context.makeCurrent();
}

void PixContext::setActiveShaderProgram(const std::shared_ptr<GLProgram>& program) {
  PixContext& shared = sharedImageProcessingContext();
  useImageProcessingContext();
  // Programs are compared by pointer, so the same program object costs no GL call; a null program
  // is recorded but issues no GL call.
  if (shared.currentShaderProgram_ != program) {
    shared.currentShaderProgram_ = program;
    if (program) program->use();
  }
}

GLint PixContext::maximumTextureSizeForThisDevice() {
  static std::once_flag once;
  static GLint value = 0;
  // Queried once per process; callers read the value only after call_once returns, so they never
  // see it half-set.
  std::call_once(once, [] { value = queryInteger(GL_MAX_TEXTURE_SIZE); });
  return value;
}

GLint PixContext::maximumTextureUnitsForThisDevice() {
  static std::once_flag once;
  static GLint value = 0;
  std::call_once(once, [] { value = queryInteger(GL_MAX_TEXTURE_IMAGE_UNITS); });
  return value;
}

GLint PixContext::maximumVaryingVectorsForThisDevice() {
  static std::once_flag once;
  static GLint value = 0;
  std::call_once(once, [] { value = queryInteger(GL_MAX_VARYING_VECTORS); });
  return value;
}

bool PixContext::deviceSupportsOpenGLESExtension(const std::string& name) { return extensionNames().count(name) > 0; }

bool PixContext::deviceSupportsRedTextures() {
  // A static local, so the extension set is consulted only on the first call.
  static const bool supported = deviceSupportsOpenGLESExtension("GL_EXT_texture_rg");
  return supported;
}

bool PixContext::deviceSupportsFramebufferReads() {
  static const bool supported = deviceSupportsOpenGLESExtension("GL_EXT_shader_framebuffer_fetch");
  return supported;
}

PixSize PixContext::sizeThatFitsWithinATextureForSize(PixSize size) {
  return sizeThatFits(size, static_cast<float>(maximumTextureSizeForThisDevice()));
}

PixSize PixContext::sizeThatFits(PixSize size, float maximum) {
  // The size comes back unchanged only when both sides are strictly below the maximum. Otherwise
  // the longer side becomes the maximum and the other side is scaled by the same factor. With a
  // maximum of 2048, 4000 x 3000 gives 2048 x 1536; 4096 x 4096 is not wider than tall, so it
  // takes the last branch and gives 2048 x 2048.
  if (size.width < maximum && size.height < maximum) return size;
  if (size.width > size.height) return {maximum, size.height * (maximum / size.width)};
  return {size.width * (maximum / size.height), maximum};
}

std::shared_ptr<GLProgram> PixContext::programForVertexShaderString(const std::string& vertexShader,
                                                                    const std::string& fragmentShader) {
  // The key joins both sources, so the same fragment shader paired with a different vertex shader
  // gets a separate program.
  std::string key = plat::format("V: %@ - F: %@", vertexShader, fragmentShader);
  auto it = shaderProgramCache_.find(key);
  if (it != shaderProgramCache_.end()) return it->second;
  // The new program is returned unlinked; linkedProgram adds its attributes and links it on first
  // use.
  auto program = std::make_shared<GLProgram>(vertexShader, fragmentShader);
  shaderProgramCache_.emplace(std::move(key), program);
  return program;
}

void PixContext::useSharegroup(const plat::EglContext* sharegroup) {
  VX_ASSERT(!context_,
            "Unable to use a share group when the context has already been created. Call this method before you use "
            "the context for the first time.");
  sharegroup_ = sharegroup;
}

plat::EglContext& PixContext::context() {
  if (!context_) {
    context_ = createContext();
    // Made current at once so the GL call that follows has a context; depth testing is turned off
    // only here, when the context is created.
    context_->makeCurrent();
    glDisable(GL_DEPTH_TEST);
  }
  return *context_;
}

std::unique_ptr<plat::EglContext> PixContext::createContext() {
  auto context = plat::EglContext::create(sharegroup_);
  // The error is logged before the assertion, so its description shows up ahead of the assertion
  // message.
  if (!context) plat::logf("%@", context.error().localizedDescription());
  VX_ASSERT(context.ok(),
            "Unable to create an OpenGL ES 2.0 context. The Pix framework requires OpenGL ES 2.0 support to work.");
  return std::move(context.value());
}

// GL rows start at the bottom of the picture; a screen's at the top.
void PixContext::presentBufferForDisplay(PixImage& frame) {
  const int width = frame.width(), height = frame.height();
  // Each RGBA row is 4 x width bytes, a multiple of 4, so this alignment adds no row padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
  const size_t rowBytes = frame.bytesPerRow();
  rowScratch_.resize(rowBytes);
  // Swaps rows from both ends toward the middle: a height of 4 swaps rows 0 and 3, then 1 and 2,
  // and an odd height leaves the middle row in place. rowScratch_ is kept between calls, so frames
  // with the same row size need no new allocation.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = frame.data() + static_cast<size_t>(top) * rowBytes;
    uint8_t* b = frame.data() + static_cast<size_t>(bottom) * rowBytes;
    std::memcpy(rowScratch_.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, rowScratch_.data(), rowBytes);
  }
}

}  // namespace pix

#pragma once
// One OpenGL ES 2.0 context through EGL. Without a display (tests, CI) it uses
// Mesa's surfaceless platform, so the context draws only into framebuffer
// objects; with a display the same kind of context is made on the default
// display. The context has no window surface of its own: every picture is
// rendered offscreen and handed on by read-back.
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace plat {

class EglContext {
 public:
  // Makes a context, sharing objects with `shareWith` when given, or says why
  // no ES 2.0 context can be made.
  static Result<std::unique_ptr<EglContext>> create(const EglContext* shareWith);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  // Makes the context current on the calling thread. Returns false on failure.
  bool makeCurrent();
  // Whether this context is current on the calling thread.
  bool isCurrent() const;
  // Releases the context from the calling thread.
  void release();

  void* nativeContext() const { return context_; }

 private:
  EglContext(void* display, void* context) : display_(display), context_(context) {}
  void* display_;
  void* context_;
};

}  // namespace plat

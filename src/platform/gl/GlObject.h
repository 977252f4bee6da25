#pragma once
// Move-only owners of one GL object name each: textures, framebuffers,
// renderbuffers, programs and shaders. A default-made owner is empty (name 0);
// `make` generates a name, `reset` deletes it, `release` hands it over without
// deleting it. Moving leaves the source empty; move-assigning deletes what the
// target held. Deleting needs the context current on its thread: owners that
// outlive a pipeline object are reset on the context queue by their holder.
// In debug builds every use of a non-empty owner asserts that it runs on the
// GL thread (see GlThread.h).
#include <GLES2/gl2.h>

#include <utility>

namespace plat {

// Aborts, in debug builds, when the caller is not on the GL thread.
void assertOnGlThread();

struct GlTextureKind {
  static GLuint create();
  static void destroy(GLuint name);
};
struct GlFramebufferKind {
  static GLuint create();
  static void destroy(GLuint name);
};
struct GlRenderbufferKind {
  static GLuint create();
  static void destroy(GLuint name);
};
struct GlProgramKind {
  static GLuint create();
  static void destroy(GLuint name);
};
struct GlShaderKind {
  static GLuint create(GLenum type);
  static void destroy(GLuint name);
};

template <typename Kind>
class GlObject {
 public:
  GlObject() = default;
  ~GlObject() { reset(); }
  GlObject(GlObject&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  GlObject& operator=(GlObject&& other) noexcept {
    if (this != &other) {
      reset();
      name_ = std::exchange(other.name_, 0);
    }
    return *this;
  }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;

  // A new object (for shaders, of the given type).
  template <typename... Args>
  static GlObject make(Args... args) {
    assertOnGlThread();
    return GlObject(Kind::create(args...));
  }

  GLuint get() const {
    if (name_) assertOnGlThread();
    return name_;
  }
  explicit operator bool() const { return name_ != 0; }

  void reset() {
    if (!name_) return;
    assertOnGlThread();
    Kind::destroy(std::exchange(name_, 0));
  }

  GLuint release() { return std::exchange(name_, 0); }

 private:
  explicit GlObject(GLuint name) : name_(name) {}
  GLuint name_ = 0;
};

using GlTexture = GlObject<GlTextureKind>;
using GlFramebuffer = GlObject<GlFramebufferKind>;
using GlRenderbuffer = GlObject<GlRenderbufferKind>;
using GlProgram = GlObject<GlProgramKind>;
using GlShader = GlObject<GlShaderKind>;

}  // namespace plat

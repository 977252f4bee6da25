/*
 * The GL calls behind each GlObject kind: create returns a new name and destroy deletes one, while
 * assertOnGlThread is the debug check owners run before touching a non-empty name. glCreateProgram
 * and glCreateShader return 0 on failure, which gives an empty owner.
 */
#include "platform/gl/GlObject.h"

#include "platform/core/ThreadOwner.h"
#include "platform/gl/GlThread.h"

namespace plat {

void assertOnGlThread() {
  VX_ASSERT_OWNER(isGlThread(), "GL object used off the thread that owns the GL context");
}

GLuint GlTextureKind::create() {
  GLuint name = 0;
  glGenTextures(1, &name);
  return name;
}
void GlTextureKind::destroy(GLuint name) { glDeleteTextures(1, &name); }

GLuint GlFramebufferKind::create() {
  GLuint name = 0;
  glGenFramebuffers(1, &name);
  return name;
}
void GlFramebufferKind::destroy(GLuint name) { glDeleteFramebuffers(1, &name); }

GLuint GlRenderbufferKind::create() {
  GLuint name = 0;
  glGenRenderbuffers(1, &name);
  return name;
}
void GlRenderbufferKind::destroy(GLuint name) { glDeleteRenderbuffers(1, &name); }

GLuint GlProgramKind::create() { return glCreateProgram(); }
void GlProgramKind::destroy(GLuint name) { glDeleteProgram(name); }

GLuint GlShaderKind::create(GLenum type) { return glCreateShader(type); }
void GlShaderKind::destroy(GLuint name) { glDeleteShader(name); }

}  // namespace plat

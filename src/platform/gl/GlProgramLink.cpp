/*
 * Reads info logs through one helper shared by shaders and programs, and links programs, aborting
 * with every relevant log when a filter program fails to link.
 */
#include "platform/gl/GlProgramLink.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace plat {

namespace {

using LengthQuery = void (*)(GLuint, GLenum, GLint*);
using LogQuery = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// GL_INFO_LOG_LENGTH counts the terminating NUL, the log query reports the length without it, and
// the resize drops that NUL; a zero name or an empty log gives none.
std::optional<std::string> infoLog(GLuint object, LengthQuery lengthQuery, LogQuery logQuery) {
  if (!object) return std::nullopt;
  GLint length = 0;
  lengthQuery(object, GL_INFO_LOG_LENGTH, &length);
  if (length < 1) return std::nullopt;
  std::string log(static_cast<size_t>(length), '\0');
  logQuery(object, length, &length, log.data());
  log.resize(static_cast<size_t>(length));
  return log;
}

void getShaderiv(GLuint o, GLenum p, GLint* v) { glGetShaderiv(o, p, v); }
void getShaderInfoLog(GLuint o, GLsizei n, GLsizei* l, GLchar* s) { glGetShaderInfoLog(o, n, l, s); }
void getProgramiv(GLuint o, GLenum p, GLint* v) { glGetProgramiv(o, p, v); }
void getProgramInfoLog(GLuint o, GLsizei n, GLsizei* l, GLchar* s) { glGetProgramInfoLog(o, n, l, s); }

}  // namespace

std::optional<std::string> shaderInfoLog(GLuint shader) { return infoLog(shader, getShaderiv, getShaderInfoLog); }

std::optional<std::string> programInfoLog(GLuint program) {
  return infoLog(program, getProgramiv, getProgramInfoLog);
}

bool linkProgram(GLuint program) {
  glLinkProgram(program);
  GLint status = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  return status != 0;
}

void linkProgramOrAbort(const GlProgram& program, GlShader& vertexShader, GlShader& fragmentShader) {
  // The logs are written before aborting so a failed link leaves its reasons behind; the shaders
  // are deleted only after a successful link, the program keeping their linked code.
  if (!linkProgram(program.get())) {
    logf("Program link log: %@", programInfoLog(program.get()).value_or(""));
    logf("Fragment shader compile log: %@", shaderInfoLog(fragmentShader.get()).value_or(""));
    logf("Vertex shader compile log: %@", shaderInfoLog(vertexShader.get()).value_or(""));
    assertionFailed("Filter shader link failed");
  }
  vertexShader.reset();
  fragmentShader.reset();
}

}  // namespace plat

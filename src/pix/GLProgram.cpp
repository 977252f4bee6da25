#include "pix/GLProgram.h"

#include <algorithm>

#include "pix/PixContext.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"

namespace pix {

std::atomic<size_t> GLProgram::useCalls_{0};

namespace {

using LengthQuery = void (*)(GLuint, GLenum, GLint*);
using LogQuery = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// The info log of a shader or program object; none when its length is below 1.
std::optional<std::string> logForOpenGLObject(GLuint object, LengthQuery lengthQuery, LogQuery logQuery) {
  GLint length = 0;
  lengthQuery(object, GL_INFO_LOG_LENGTH, &length);
  if (length < 1) return std::nullopt;
  std::string log(static_cast<size_t>(length), '\0');
  logQuery(object, length, &length, log.data());
  return log;
}

void getShaderiv(GLuint o, GLenum p, GLint* v) { glGetShaderiv(o, p, v); }
void getShaderInfoLog(GLuint o, GLsizei n, GLsizei* l, GLchar* s) { glGetShaderInfoLog(o, n, l, s); }
void getProgramiv(GLuint o, GLenum p, GLint* v) { glGetProgramiv(o, p, v); }
void getProgramInfoLog(GLuint o, GLsizei n, GLsizei* l, GLchar* s) { glGetProgramInfoLog(o, n, l, s); }

}  // namespace

GLProgram::GLProgram(const std::optional<std::string>& vertexShader,
                     const std::optional<std::string>& fragmentShader) {
  program_ = glCreateProgram();
  if (!compileShader(&vertShader_, GL_VERTEX_SHADER, vertexShader)) plat::logf("Failed to compile vertex shader");
  if (!compileShader(&fragShader_, GL_FRAGMENT_SHADER, fragmentShader))
    plat::logf("Failed to compile fragment shader");
  if (vertShader_) glAttachShader(program_, vertShader_);
  if (fragShader_) glAttachShader(program_, fragShader_);
}

std::optional<std::string> GLProgram::shaderResource(const std::string& name, const std::string& type) {
  std::string path = plat::Bundle::main().pathForResource(name, type);
  if (path.empty()) return std::nullopt;
  auto text = plat::readFile(path);
  if (!text) return std::nullopt;
  return std::move(*text);
}

GLProgram::~GLProgram() {
  GLuint vs = vertShader_, fs = fragShader_, program = program_;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (program) glDeleteProgram(program);
  });
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const std::optional<std::string>& source) {
  if (!source) {
    plat::logf("Failed to load vertex shader");
    return false;
  }
  *shader = glCreateShader(type);
  const GLchar* text = source->c_str();
  glShaderSource(*shader, 1, &text, nullptr);
  glCompileShader(*shader);
  GLint status = 0;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(*shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
      std::string log(static_cast<size_t>(length), '\0');
      glGetShaderInfoLog(*shader, length, &length, log.data());
      plat::logf("Shader compile log:\n%s", log.c_str());
    }
  }
  return status == GL_TRUE;
}

void GLProgram::addAttribute(const std::string& name) {
  if (std::find(attributes_.begin(), attributes_.end(), name) != attributes_.end()) return;
  attributes_.push_back(name);
  glBindAttribLocation(program_, static_cast<GLuint>(attributes_.size() - 1), name.c_str());
}

GLuint GLProgram::attributeIndex(const std::string& name) const {
  auto it = std::find(attributes_.begin(), attributes_.end(), name);
  return it == attributes_.end() ? kNotFound : static_cast<GLuint>(it - attributes_.begin());
}

GLint GLProgram::uniformIndex(const std::string& name) const { return glGetUniformLocation(program_, name.c_str()); }

bool GLProgram::link() {
  glLinkProgram(program_);
  GLint status = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &status);
  if (status == 0) return false;
  if (vertShader_) {
    glDeleteShader(vertShader_);
    vertShader_ = 0;
  }
  if (fragShader_) {
    glDeleteShader(fragShader_);
    fragShader_ = 0;
  }
  initialized_ = true;
  return true;
}

void GLProgram::use() {
  ++useCalls_;
  glUseProgram(program_);
}

std::optional<std::string> GLProgram::vertexShaderLog() const {
  return logForOpenGLObject(vertShader_, getShaderiv, getShaderInfoLog);
}

std::optional<std::string> GLProgram::fragmentShaderLog() const {
  return logForOpenGLObject(fragShader_, getShaderiv, getShaderInfoLog);
}

std::optional<std::string> GLProgram::programLog() const {
  return logForOpenGLObject(program_, getProgramiv, getProgramInfoLog);
}

void GLProgram::validate() {
  glValidateProgram(program_);
  GLint length = 0;
  glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
  if (length > 0) {
    std::string log(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program_, length, &length, log.data());
    plat::logf("Program validate log:\n%s", log.c_str());
  }
}

}  // namespace pix

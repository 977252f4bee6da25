/*
 * Wraps one GL program object and its two shaders. The constructor compiles each source and
 * attaches each shader object it created. Callers then add attributes, whose binding index is
 * their position in the list, and link; a successful link releases the shader objects. use()
 * counts every glUseProgram call in a process-wide counter. Destruction releases the GL objects
 * synchronously on the context queue with the processing context current.
 */
#include "pix/GLProgram.h"

#include <algorithm>

#include "pix/PixContext.h"
#include "platform/core/Log.h"
#include "platform/gl/GlProgramLink.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"

namespace pix {

std::atomic<size_t> GLProgram::useCalls_{0};

GLProgram::GLProgram(const std::optional<std::string>& vertexShader,
                     const std::optional<std::string>& fragmentShader) {
  program_ = plat::GlProgram::make();
  // A missing source leaves that shader empty and unattached; a shader that fails to compile is
  // still created and attached, so link fails too.
  if (!compileShader(&vertShader_, GL_VERTEX_SHADER, vertexShader)) plat::logf("Failed to compile vertex shader");
  if (!compileShader(&fragShader_, GL_FRAGMENT_SHADER, fragmentShader))
    plat::logf("Failed to compile fragment shader");
  if (vertShader_) glAttachShader(program_.get(), vertShader_.get());
  if (fragShader_) glAttachShader(program_.get(), fragShader_.get());
}

std::optional<std::string> GLProgram::shaderResource(const std::string& name, const std::string& type) {
  std::string path = plat::Bundle::main().pathForResource(name, type);
  // An empty path means the resource is not in the bundle; an unreadable file also gives no
  // source.
  if (path.empty()) return std::nullopt;
  auto text = plat::readFile(path);
  if (!text) return std::nullopt;
  return std::move(*text);
}

GLProgram::~GLProgram() {
  // This runs synchronously, so the GL objects are deleted before the destructor returns; the
  // processing context is made current first, because GL names belong to a context.
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    vertShader_.reset();
    fragShader_.reset();
    program_.reset();
  });
}

bool GLProgram::compileShader(plat::GlShader* shader, GLenum type, const std::optional<std::string>& source) {
  if (!source) {
    plat::logf("Failed to load vertex shader");
    return false;
  }
  *shader = plat::GlShader::make(type);
  const GLchar* text = source->c_str();
  glShaderSource(shader->get(), 1, &text, nullptr);
  glCompileShader(shader->get());
  GLint status = 0;
  glGetShaderiv(shader->get(), GL_COMPILE_STATUS, &status);
  if (status != GL_TRUE) {
    if (auto log = plat::shaderInfoLog(shader->get())) plat::logf("Shader compile log:\n%@", *log);
  }
  return status == GL_TRUE;
}

void GLProgram::addAttribute(const std::string& name) {
  // A name that was already added keeps its first index, and no second binding is made.
  if (std::find(attributes_.begin(), attributes_.end(), name) != attributes_.end()) return;
  attributes_.push_back(name);
  // Indices follow insertion order: the first attribute is 0, the second 1. Bindings take effect
  // only at the next link, so attributes must be added before link().
  glBindAttribLocation(program_.get(), static_cast<GLuint>(attributes_.size() - 1), name.c_str());
}

GLuint GLProgram::attributeIndex(const std::string& name) const {
  auto it = std::find(attributes_.begin(), attributes_.end(), name);
  // A name that was never added gives kNotFound, which has all bits set.
  return it == attributes_.end() ? kNotFound : static_cast<GLuint>(it - attributes_.begin());
}

GLint GLProgram::uniformIndex(const std::string& name) const {
  // GL returns -1 for an unknown uniform or one the compiler dropped; locations are only
  // meaningful after linking.
  return glGetUniformLocation(program_.get(), name.c_str());
}

bool GLProgram::link() {
  // On failure the shaders are kept, so their logs can still be read.
  if (!plat::linkProgram(program_.get())) return false;
  vertShader_.reset();
  fragShader_.reset();
  initialized_ = true;
  return true;
}

void GLProgram::linkOrAbort() {
  plat::linkProgramOrAbort(program_, vertShader_, fragShader_);
  initialized_ = true;
}

void GLProgram::use() {
  // The counter goes up on every use(), so callers that skip use() for the program already current
  // leave it unchanged.
  ++useCalls_;
  glUseProgram(program_.get());
}

std::optional<std::string> GLProgram::vertexShaderLog() const { return plat::shaderInfoLog(vertShader_.get()); }

std::optional<std::string> GLProgram::fragmentShaderLog() const { return plat::shaderInfoLog(fragShader_.get()); }

std::optional<std::string> GLProgram::programLog() const { return plat::programInfoLog(program_.get()); }

void GLProgram::validate() {
  glValidateProgram(program_.get());
  if (auto log = plat::programInfoLog(program_.get())) plat::logf("Program validate log:\n%@", *log);
}

}  // namespace pix

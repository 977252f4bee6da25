#pragma once
// One vertex-plus-fragment shader pair. The constructor compiles both shaders
// and attaches them; the first user adds its attributes and links. Lives on
// the context queue: every method makes GL calls and must run there.
#include <GLES2/gl2.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/gl/GlObject.h"

namespace pix {

class GLProgram {
 public:
  static constexpr GLuint kNotFound = static_cast<GLuint>(-1);

  GLProgram(const std::optional<std::string>& vertexShader, const std::optional<std::string>& fragmentShader);
  // Sources from the main bundle's resources "<name>.vsh" / "<name>.fsh".
  static std::optional<std::string> shaderResource(const std::string& name, const std::string& type);
  ~GLProgram();
  GLProgram(const GLProgram&) = delete;
  GLProgram& operator=(const GLProgram&) = delete;

  bool compileShader(plat::GlShader* shader, GLenum type, const std::optional<std::string>& source);
  void addAttribute(const std::string& name);
  GLuint attributeIndex(const std::string& name) const;
  GLint uniformIndex(const std::string& name) const;
  bool link();
  // Links, or logs the three logs and aborts: for the pipeline's own shaders.
  void linkOrAbort();
  void use();
  std::optional<std::string> vertexShaderLog() const;
  std::optional<std::string> fragmentShaderLog() const;
  std::optional<std::string> programLog() const;
  void validate();

  bool initialized() const { return initialized_; }
  void setInitialized(bool value) { initialized_ = value; }
  GLuint program() const { return program_.get(); }

  // Number of glUseProgram calls made by all programs; lets tests see that
  // re-activating the current program costs no GL call.
  static size_t useCallCount() { return useCalls_.load(); }

 private:
  std::vector<std::string> attributes_;
  plat::GlProgram program_;
  plat::GlShader vertShader_;
  plat::GlShader fragShader_;
  bool initialized_ = false;
  static std::atomic<size_t> useCalls_;
};

}  // namespace pix

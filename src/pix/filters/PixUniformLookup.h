#pragma once
// Looks a uniform up by name in a program, synchronously on the context
// queue; -1 when the program has no such uniform.
#include <GLES2/gl2.h>

#include <memory>
#include <string>

namespace pix {

class GLProgram;

GLint uniformLocation(const std::shared_ptr<GLProgram>& program, const std::string& name);

}  // namespace pix

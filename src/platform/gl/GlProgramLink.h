#pragma once
// Info logs of shaders and programs, and linking a program that must link.
// Run with the context current, on the GL thread.
#include <optional>
#include <string>

#include "platform/gl/GlObject.h"

namespace plat {

// The info log of a shader or program; none when it is empty.
std::optional<std::string> shaderInfoLog(GLuint shader);
std::optional<std::string> programInfoLog(GLuint program);

// Links `program`. On failure logs the program's link log and both shaders'
// compile logs, then aborts with "Filter shader link failed". On success the
// shaders are no longer needed and are deleted.
void linkProgramOrAbort(const GlProgram& program, GlShader& vertexShader, GlShader& fragmentShader);

// Links `program`; true when it linked.
bool linkProgram(GLuint program);

}  // namespace plat

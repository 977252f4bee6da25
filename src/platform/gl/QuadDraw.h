#pragma once
// The draw of every full-frame pass: a four-vertex triangle strip with a
// position and a texture coordinate of two floats each per vertex, read from
// client memory. Enables both attribute arrays (that state is the context's,
// shared by every program). Runs on the context queue with the pass's
// program in use and its framebuffer bound.
#include <GLES2/gl2.h>

namespace plat {

void drawQuad(GLint positionAttribute, const GLfloat* vertices, GLint coordinateAttribute,
              const GLfloat* coordinates);

}  // namespace plat

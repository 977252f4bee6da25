/*
 * Points both attributes at client arrays of eight floats each (stride 0, tightly packed) and
 * draws four vertices as a strip; the attribute arrays stay enabled after it returns.
 */
#include "platform/gl/QuadDraw.h"

namespace plat {

void drawQuad(GLint positionAttribute, const GLfloat* vertices, GLint coordinateAttribute,
              const GLfloat* coordinates) {
  const auto position = static_cast<GLuint>(positionAttribute);
  const auto coordinate = static_cast<GLuint>(coordinateAttribute);
  glEnableVertexAttribArray(position);
  glEnableVertexAttribArray(coordinate);
  glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
  glVertexAttribPointer(coordinate, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace plat

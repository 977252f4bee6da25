#pragma once
// A 1 x 1 transparent black texture that filters bind on inputs nobody
// connected. Made on first use and kept for the life of the context.
// Context queue only.
#include <GLES2/gl2.h>

namespace camera::detail {

GLuint emptyInputTexture();

}  // namespace camera::detail

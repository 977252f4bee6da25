#include "platform/gl/TextureUpload.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

bool bgraTexturesSupported() {
  static std::once_flag once;
  static bool supported = false;
  std::call_once(once, [] {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    supported = list && strstr(list, "GL_EXT_texture_format_BGRA8888") != nullptr;
  });
  return supported;
}

void texImage2D(GLenum internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                const void* pixels) {
  const bool bgraData = format == kGLBGRA && type == GL_UNSIGNED_BYTE;
  if (!bgraData) {
    GLenum storage = internalFormat == kGLBGRA ? GL_RGBA : internalFormat;
    glTexImage2D(GL_TEXTURE_2D, 0, storage, width, height, 0, pixels ? format : storage, type, pixels);
    return;
  }
  if (!pixels) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return;
  }
  if (bgraTexturesSupported()) {
    glTexImage2D(GL_TEXTURE_2D, 0, kGLBGRA, width, height, 0, kGLBGRA, GL_UNSIGNED_BYTE, pixels);
    return;
  }
  // One scratch buffer per thread (in practice the context queue's), kept
  // between frames so a steady stream of uploads allocates nothing.
  thread_local std::vector<uint8_t> scratch;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  scratch.resize(bytes);
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  for (size_t i = 0; i < bytes; i += 4) {
    scratch[i] = src[i + 2];
    scratch[i + 1] = src[i + 1];
    scratch[i + 2] = src[i];
    scratch[i + 3] = src[i + 3];
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
}

void generateMipmap() { glGenerateMipmap(GL_TEXTURE_2D); }

}  // namespace plat

/*
 * Routes every level-0 upload through one BGRA check: BGRA byte data goes to GL as BGRA when the
 * extension is present, otherwise red and blue are swapped into a per-thread scratch buffer and
 * sent as RGBA. texImage2D also counts each call in a process-wide atomic that
 * textureStorageAllocations reads.
 */
#include "platform/gl/TextureUpload.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

bool bgraTexturesSupported() {
  static std::once_flag once;
  static bool supported = false;
  // Needs a current context on the first call; the first context's answer is kept for every later
  // call in the process.
  std::call_once(once, [] {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    supported = list && strstr(list, "GL_EXT_texture_format_BGRA8888") != nullptr;
  });
  return supported;
}

namespace {
std::atomic<unsigned long> storageAllocations{0};

// One scratch buffer per thread (in practice the context queue's), kept
// between frames so a steady stream of uploads allocates nothing.
const uint8_t* swappedRedAndBlue(const void* pixels, GLsizei width, GLsizei height) {
  // The returned pointer stays valid only until the next call on the same thread; resize keeps
  // capacity, so once the largest frame has been seen no allocation follows.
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
  return scratch.data();
}
}  // namespace

unsigned long textureStorageAllocations() { return storageAllocations.load(); }

void texSubImage2D(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels) {
  const bool bgraData = format == kGLBGRA && type == GL_UNSIGNED_BYTE;
  if (!bgraData || bgraTexturesSupported()) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, pixels);
    return;
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                  swappedRedAndBlue(pixels, width, height));
}

void texImage2D(GLenum internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                const void* pixels) {
  // Counted before any branch, so every call counts, storage-only calls included.
  ++storageAllocations;
  const bool bgraData = format == kGLBGRA && type == GL_UNSIGNED_BYTE;
  if (!bgraData) {
    // With pixels null the format is set to the storage format, since GLES 2.0 needs the two to
    // match even when no data is passed; for example internalFormat BGRA with null pixels gives
    // RGBA storage and RGBA format.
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
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               swappedRedAndBlue(pixels, width, height));
}

void generateMipmap() { glGenerateMipmap(GL_TEXTURE_2D); }

}  // namespace plat

// Reads arbitrary bytes as a keyed archive. Whatever reads must archive to
// bytes that read back and archive to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/KeyedArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using plat::KeyedArchive;
  auto value = KeyedArchive::unarchive(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  auto bytes = KeyedArchive::archive(*value);
  if (!bytes) abort();  // what was read is never too deep to write
  auto again = KeyedArchive::unarchive(*bytes);
  if (!again) abort();
  auto rewritten = KeyedArchive::archive(*again);
  if (!rewritten || *rewritten != *bytes) abort();
  return 0;
}

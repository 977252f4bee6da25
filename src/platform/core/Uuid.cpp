/*
 * Fills 16 bytes from getrandom, adding up short reads and retrying interruptions, stamps the
 * version and variant bits, and prints bytes as upper-case hexadecimal.
 */
#include "platform/core/Uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

#include "platform/core/Assert.h"

namespace plat {

Uuid Uuid::random() {
  Bytes b{};
  std::size_t filled = 0;
  while (filled < b.size()) {
    const ssize_t n = getrandom(b.data() + filled, b.size() - filled, 0);
    if (n < 0) {
      // Only an interrupted wait is worth retrying; without random bytes a
      // UUID would not be unique.
      VX_ASSERT(errno == EINTR, "Uuid::random: no random bytes");
      continue;
    }
    filled += static_cast<std::size_t>(n);
  }
  // The high nibble of byte 6 becomes 4, marking version 4.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 become binary 10 (variant 1); 0xFF becomes 0xBF.
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  return Uuid(b);
}

std::string Uuid::randomString() { return random().string(); }

std::string Uuid::stringFromBytes(const std::uint8_t* bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 split the 32 digits into groups of 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(kDigits[bytes[i] >> 4]);
    s.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return s;
}

}  // namespace plat

#pragma once
// Universally unique identifiers: random (version 4) values and their
// canonical text, 36 characters of upper-case hexadecimal in groups
// 8-4-4-4-12 joined by "-".

#include <array>
#include <cstdint>
#include <string>

namespace plat {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // A fresh random UUID (version 4, variant 1) from the kernel's random source.
  static Uuid random();
  // The text of a fresh random UUID.
  static std::string randomString();
  // The text of 16 bytes taken as a UUID, in byte order.
  static std::string stringFromBytes(const std::uint8_t* bytes);

  explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  const Bytes& bytes() const { return bytes_; }
  std::string string() const { return stringFromBytes(bytes_.data()); }

 private:
  Bytes bytes_;
};

}  // namespace plat

#pragma once
// The protocol-buffers wire encoding of one field, written by hand so that
// the crash path needs no library and no allocation. Every function returns
// the number of bytes the field takes, and writes it only when given a file,
// so the same code first measures an embedded message and then writes it.

#include <cstddef>
#include <cstdint>

namespace analytics::crash {

class AsyncFile;

enum class FieldType : int {
  Double = 1, Float = 2, Int64 = 3, UInt64 = 4, Int32 = 5, Fixed64 = 6, Fixed32 = 7, Bool = 8,
  String = 9, Message = 11, Bytes = 12, UInt32 = 13, Enum = 14, SFixed32 = 15, SFixed64 = 16,
  SInt32 = 17, SInt64 = 18,
};

// The varint of `value`; writes it when `file` is given.
std::size_t encodeVarint(AsyncFile* file, std::uint64_t value);

// An integer, boolean or enumeration field (negative 32-bit values as their
// 64-bit sign extension, zig-zag for the signed types).
std::size_t encodeInteger(AsyncFile* file, std::uint32_t field, FieldType type, std::int64_t value);
// A string field; a null string is written as the empty string.
std::size_t encodeString(AsyncFile* file, std::uint32_t field, const char* value);
std::size_t encodeBytes(AsyncFile* file, std::uint32_t field, const void* bytes, std::size_t length);
// Only the key and the length of an embedded message; its fields follow.
std::size_t encodeMessageHeader(AsyncFile* file, std::uint32_t field, std::size_t length);

// An embedded message: `body(file)` writes (or, without a file, measures)
// its fields; it is called once to measure and once more to write.
template <typename Body>
std::size_t encodeMessage(AsyncFile* file, std::uint32_t field, Body&& body) {
  const std::size_t length = body(nullptr);
  const std::size_t header = encodeMessageHeader(file, field, length);
  if (file) body(file);
  return header + length;
}

}  // namespace analytics::crash

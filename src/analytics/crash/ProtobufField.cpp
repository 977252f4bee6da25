/*
 * Encodes single protocol-buffers fields by hand for the crash path. Each function returns the
 * byte count of what it encodes and hands bytes to the AsyncFile only when one is given, so a null
 * file measures and a real file writes exactly the same bytes. Every field starts with the key
 * from the private key helper, followed by a varint, fixed-width little-endian bytes, or a length
 * and its payload.
 */
#include "analytics/crash/ProtobufField.h"

#include <cstdlib>

#include "analytics/crash/AsyncFile.h"
#include "analytics/crash/AsyncString.h"

namespace analytics::crash {

namespace {

// The key is the varint of the field number shifted left by three, with the wire type in the low
// three bits; field 1 with wire type 2 gives 0x0A, a single byte.
std::size_t key(AsyncFile* file, std::uint32_t field, int wireType) {
  return encodeVarint(file, (static_cast<std::uint64_t>(field) << 3) | static_cast<unsigned>(wireType));
}

}  // namespace

std::size_t encodeVarint(AsyncFile* file, std::uint64_t value) {
  unsigned char buf[10];
  std::size_t n = 0;
  // Seven bits per byte, lowest group first, with the high bit set while more bytes follow; 300
  // becomes 0xAC 0x02. The do-while emits one zero byte for 0, and ten bytes hold any 64-bit
  // value.
  do {
    unsigned char b = value & 0x7F;
    value >>= 7;
    if (value) b |= 0x80;
    buf[n++] = b;
  } while (value);
  if (file) file->write(buf, n);
  return n;
}

std::size_t encodeInteger(AsyncFile* file, std::uint32_t field, FieldType type, std::int64_t value) {
  switch (type) {
    case FieldType::Bool:
      return key(file, field, 0) + encodeVarint(file, value ? 1 : 0);
    case FieldType::Int32:
    case FieldType::Enum:
      // The value is cut to 32 bits and then sign-extended to 64, so -1 takes the full ten varint
      // bytes.
      return key(file, field, 0) +
             encodeVarint(file, static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(value))));
    case FieldType::UInt32:
      return key(file, field, 0) + encodeVarint(file, static_cast<std::uint32_t>(value));
    case FieldType::Int64:
    case FieldType::UInt64:
      return key(file, field, 0) + encodeVarint(file, static_cast<std::uint64_t>(value));
    case FieldType::SInt32: {
      const auto v = static_cast<std::int32_t>(value);
      // Zig-zag keeps small magnitudes short: 0 encodes as 0, -1 as 1, 1 as 2 and -2 as 3.
      return key(file, field, 0) +
             encodeVarint(file, (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
    }
    case FieldType::SInt64:
      return key(file, field, 0) +
             encodeVarint(file, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
    case FieldType::Fixed64:
    case FieldType::SFixed64:
    case FieldType::Double: {
      unsigned char b[8];
      // Bytes are produced lowest first; the key still goes to the file before them.
      for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i));
      const std::size_t k = key(file, field, 1);
      if (file) file->write(b, 8);
      return k + 8;
    }
    case FieldType::Fixed32:
    case FieldType::SFixed32:
    case FieldType::Float: {
      unsigned char b[4];
      for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i));
      const std::size_t k = key(file, field, 5);
      if (file) file->write(b, 4);
      return k + 4;
    }
    default:
      std::abort();  // not an integer type: a programming error
  }
}

std::size_t encodeString(AsyncFile* file, std::uint32_t field, const char* value) {
  const char* s = value ? value : "";
  return encodeBytes(file, field, s, asyncStrlen(s));
}

std::size_t encodeBytes(AsyncFile* file, std::uint32_t field, const void* bytes, std::size_t length) {
  const std::size_t n = key(file, field, 2) + encodeVarint(file, length);
  if (file && length) file->write(bytes, length);
  return n + length;
}

std::size_t encodeMessageHeader(AsyncFile* file, std::uint32_t field, std::size_t length) {
  return key(file, field, 2) + encodeVarint(file, length);
}

}  // namespace analytics::crash

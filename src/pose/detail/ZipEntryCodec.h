#pragma once
// The data of one zip entry, decoded and encoded here rather than inside
// minizip: the Debian build of minizip has no traditional-encryption reader
// and its writer's keys disagree with other zip programs. minizip still
// walks the archive; this code turns an entry's raw bytes into its contents
// (decrypting with the traditional zip cipher, inflating, checking size and
// CRC-32) and back. Runs on the caller's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pose::detail {

struct ZipEntryFacts {
  int method = 0;              // 0 stored, 8 deflated
  bool encrypted = false;      // general-purpose flag bit 0
  uint8_t checkByte = 0;       // expected last byte of the decrypted 12-byte header
  uint32_t crc = 0;            // declared CRC-32
  uint64_t uncompressedSize = 0;
};

class ZipEntryDecoder {
 public:
  // Called with each piece of decoded contents; return false to stop.
  using Sink = std::function<bool(const char* bytes, size_t size)>;

  ZipEntryDecoder(const ZipEntryFacts& facts, const std::string& password, Sink sink);
  ~ZipEntryDecoder();
  ZipEntryDecoder(const ZipEntryDecoder&) = delete;
  ZipEntryDecoder& operator=(const ZipEntryDecoder&) = delete;

  // Feeds raw (compressed, maybe encrypted) bytes. False on a wrong
  // password, corrupt data, more data than declared or a refusing sink.
  [[nodiscard]] bool feed(const char* bytes, size_t size);
  // True when exactly the declared size came out with the declared CRC.
  [[nodiscard]] bool finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The raw bytes of an entry holding `contents`: deflated (method 8) or
// stored (0), then encrypted when `password` is not empty. `crc` is the
// contents' CRC-32, which also makes the password check byte.
std::string encodeZipEntry(std::string_view contents, int method, const std::string& password, uint32_t crc);

}  // namespace pose::detail

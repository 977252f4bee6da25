#pragma once
// A request body the engine pulls from while it sends: bytes in memory, a
// file, or any stream a caller implements (a metered or multipart body).
// Read on the engine's thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plat {

class HttpBodySource {
 public:
  virtual ~HttpBodySource() = default;
  // The total length when known; unknown lengths are sent chunked.
  virtual std::optional<uint64_t> length() const = 0;
  // Up to `max` bytes; 0 at the end, -1 on error.
  virtual ssize_t read(uint8_t* buffer, size_t max) = 0;
  // False while a paced source has nothing to give yet (the engine retries).
  virtual bool hasBytesAvailable() { return true; }
  // Starts again from the first byte, for a request sent once more (to a
  // proxy that asked for a login); false when the source cannot.
  virtual bool rewind() { return false; }

  static std::shared_ptr<HttpBodySource> fromData(std::vector<uint8_t> bytes);
  // Nothing when the file cannot be opened.
  static std::shared_ptr<HttpBodySource> fromFile(const std::string& path);
};

}  // namespace plat

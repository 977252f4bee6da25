#pragma once
// Reads a body stream to its end as the engine would, in reads of at most
// `slice` bytes, recording each read's size.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpBodySource.h"

namespace httpoptest {

struct BodyRead {
  std::string bytes;
  std::vector<size_t> reads;
  bool failed = false;
};

inline BodyRead readAll(const std::shared_ptr<plat::HttpBodySource>& source, size_t slice = 1 << 20) {
  BodyRead out;
  if (!source) {
    out.failed = true;
    return out;
  }
  std::vector<uint8_t> buffer(slice);
  for (;;) {
    ssize_t n = source->read(buffer.data(), buffer.size());
    if (n < 0) {
      out.failed = true;
      return out;
    }
    if (n == 0) return out;
    out.reads.push_back(size_t(n));
    out.bytes.append(reinterpret_cast<const char*>(buffer.data()), size_t(n));
  }
}

}  // namespace httpoptest

#pragma once
// A body stream that fails at its first read, for a body whose file cannot
// be opened: the request then fails instead of going out short.

#include <cstdint>
#include <optional>

#include "platform/net/HttpBodySource.h"

namespace httpop::detail {

class UnreadableBody final : public plat::HttpBodySource {
 public:
  explicit UnreadableBody(std::optional<uint64_t> length) : length_(length) {}
  std::optional<uint64_t> length() const override { return length_; }
  ssize_t read(uint8_t*, size_t) override { return -1; }

 private:
  std::optional<uint64_t> length_;
};

}  // namespace httpop::detail

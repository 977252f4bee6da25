#pragma once
// Strict JSON reader: objects become dictionaries, arrays arrays, strings
// strings, numbers integers (when integral and in range) or reals, true and
// false booleans, null the null value.
//
// The reader keeps its own stack of open containers instead of recursing, so
// deep input costs heap, never the thread's stack; nesting beyond `maxDepth`
// (512 unless changed; 0 = no limit) fails with "Nested too deep". Pure: no
// I/O, any thread, one parse at a time per instance. `setDialect` picks the
// dialect (JsonBase.h); the default is strict.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/JsonBase.h"
#include "platform/core/Value.h"

namespace net {

class JsonParser : public JsonBase {
 public:
  static constexpr unsigned kDefaultMaxDepth = 512;

  // A dictionary or array; nothing on failure (see errorTrace()). A missing
  // input (nullopt) fails with "Input was 'nil'".
  std::optional<plat::Value> objectWithString(std::optional<std::string_view> text);
  // Any value, bare scalars included.
  std::optional<plat::Value> fragmentWithString(std::optional<std::string_view> text);

  unsigned maxDepth() const { return maxDepth_; }
  void setMaxDepth(unsigned depth) { maxDepth_ = depth; }

 private:
  std::optional<plat::Value> parse(std::optional<std::string_view> text, bool allowScalar);
  unsigned maxDepth_ = kDefaultMaxDepth;
};

}  // namespace net

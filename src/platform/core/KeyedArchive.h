#pragma once
// Our byte format for archived objects: a `Value` tree (objects archive
// themselves as dictionaries of keys) behind a magic and a version byte.
// Every value kind round-trips; truncated, malformed or hostile input gives
// an error, never a crash or an unbounded allocation. No I/O here: callers
// write the bytes with `AtomicFile`.
//
//   "VXKA" version(1) value
//   value := tag(1) payload
//     0 null  1 false  2 true  3 integer(8, LE)  4 real(8, LE IEEE)
//     5 string(len, bytes)  6 date(8, LE IEEE seconds since 1970)
//     7 data(len, bytes)  8 array(count, value...)
//     9 dictionary(count, (len, key bytes, value)...) keys strictly ascending
//   len and count are unsigned LEB128 of at most 10 bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace plat {

class KeyedArchive {
 public:
  static constexpr const char* kErrorDomain = "KeyedArchive";
  static constexpr unsigned char kVersion = 1;
  enum Code : long { Truncated = 1, NotAnArchive = 2, UnsupportedVersion = 3, Malformed = 4, TooDeep = 5 };
  static constexpr size_t kMaxDepth = 64;

  // TooDeep for a value nested deeper than `kMaxDepth`, which could not be
  // read back.
  static Result<std::string> archive(const Value& root);
  static Result<Value> unarchive(std::string_view bytes);
};

}  // namespace plat

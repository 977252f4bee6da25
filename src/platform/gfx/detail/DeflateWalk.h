#pragma once
// Walks raw deflate data by zlib's rules without writing a byte of it.

#include <cstddef>
#include <string_view>

namespace plat::detail {

enum class DeflateWalk : int {
  Taken,     // zlib inflates it to exactly `size` bytes and ends where the data does
  Refused,   // zlib refuses it, or it inflates to another size, or data follows it
  TooDense,  // more than one symbol for every `kBytesPerSymbol` bytes, or a dense run that
             // would spend the rest: not walked to the end
};

// Fewer bytes per symbol than this and walking costs more than it saves:
// a symbol costs the walk a few nanoseconds, and the road saves a fraction
// of a nanosecond a byte over zlib. A stream given up on has cost the walk
// at most a symbol for every 64 bytes of its rows, a few per cent of what
// libpng then spends on the same rows; one that turns dense after a
// sparse head is given up on within a few thousand symbols of the turn.
inline constexpr size_t kBytesPerSymbol = 64;

// Whether zlib, given a 32 KB window, takes `raw` as a stream of exactly
// `size` bytes. Decodes every symbol with zlib's checks:
// no more than 286 length and 30 distance symbols, code-length repeats within
// them and never first, complete codes but for zlib's one incomplete kind (a
// single one-bit codeword, whose other codeword is invalid) and an empty
// distance code (any distance in it is invalid), a literal/length code with
// an end, no reserved symbol, no distance past the start. Runs on the
// caller's thread.
DeflateWalk walkDeflate(std::string_view raw, size_t size);

}  // namespace plat::detail

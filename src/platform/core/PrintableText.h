#pragma once
// Outside text made safe to print on a terminal or into the log: a URL
// someone else wrote may hold escape sequences that would move the cursor
// or retitle the window, and may be thousands of bytes long.

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// `text` with every byte outside printable ASCII (and the backslash)
// written as \xNN; when it is longer than `keep` bytes, its first `keep`
// bytes so written, then "... (N bytes)".
std::string printableExcerpt(std::string_view text, std::size_t keep = 100);

// A path, however long, short enough for a sentence that must keep what
// follows it: when longer than `keep` bytes, its beginning and its end (the
// names that tell which folder it is) with "..." between, `keep` bytes in
// all. Bytes are kept as they are; printableExcerpt makes them printable.
std::string shortenedPath(std::string_view path, std::size_t keep = 240);

}  // namespace plat

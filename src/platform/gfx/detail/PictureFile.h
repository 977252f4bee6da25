#pragma once
// A picture file's bytes, read only as far as the budget allows. Its first
// bytes must be a PNG's or a JPEG's before the rest is read, and the read
// stops at the file-size cap whatever size the file gave when it was opened:
// a file still being written, or one on a file system that reports a stale
// size (or none), can hold more by the time it is read. At most the cap and
// one byte are read, the one byte telling a file of exactly the cap from a
// longer one. Runs on the caller's thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace plat {
class RegularFile;
}

namespace plat::detail {

enum class PictureFormat : int { Png, Jpeg, Unknown };

// Enough of a file's start to tell the formats apart.
inline constexpr size_t kPictureSignatureBytes = 8;

PictureFormat pictureFormatOf(std::string_view head);

// The rest of `file` from where it stands (its start, for a file just
// opened): a PNG or a JPEG of at most `limitBytes`. Refused, in a sentence,
// when the file was larger at its opening (nothing read), when its first
// bytes are no picture's (only those read), or when it holds more than
// `limitBytes` by the time it is read (`limitBytes` + 1 read).
[[nodiscard]] Result<std::string> readPictureFile(RegularFile& file, uint64_t limitBytes);

}  // namespace plat::detail

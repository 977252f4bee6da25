#pragma once
// libjpeg behind two functions; errors come back as values, never longjmp
// out of the caller.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace plat::detail {

// Hands out the pixels to decode into once the size is known (and checked):
// rows of `stride` bytes it sets. Must not fail.
using JpegTarget = std::function<uint8_t*(int width, int height, size_t& stride)>;

// Decodes straight into the target's rows as Cairo's ARGB32 words (opaque,
// so already premultiplied): no intermediate copy.
std::optional<Error> decodeJPEG(const std::string& bytes, int maxDimension, const JpegTarget& target);
// Encodes straight RGBA (alpha ignored); empty on failure.
std::string encodeJPEG(const std::string& rgba, int width, int height, double quality);

}  // namespace plat::detail

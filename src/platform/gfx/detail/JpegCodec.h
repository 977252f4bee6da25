#pragma once
// libjpeg behind two functions; errors come back as values, never longjmp
// out of the caller.

#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace plat::detail {

// Decodes to straight RGBA (alpha 255).
std::optional<Error> decodeJPEG(const std::string& bytes, int maxDimension, int& width, int& height, std::string& rgba);
// Encodes straight RGBA (alpha ignored); empty on failure.
std::string encodeJPEG(const std::string& rgba, int width, int height, double quality);

}  // namespace plat::detail

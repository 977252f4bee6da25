#pragma once
// Errors of the movie layer from FFmpeg's return codes.
#include <string>

#include "platform/core/Error.h"

namespace plat::movie_detail {

// A movie error with code `code` whose description is `what`, followed by
// FFmpeg's text for `averror` when that is negative.
Error movieError(long code, const std::string& what, int averror = 0);

}  // namespace plat::movie_detail

#pragma once
// libjpeg behind two functions; errors come back as values, never longjmp
// out of the caller.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Result.h"

namespace plat {
class Image;
}

namespace plat::detail {

// Decodes row by row straight into the returned image's pixels (opaque);
// grey, colour and four-colour (CMYK, YCCK, Adobe's inverted inks included)
// files all come out as RGB. A file that ends before its last row is refused;
// libjpeg's warnings about a file go to the log.
// A header that claims more blocks than the data can carry is refused before
// the picture is allocated, and the decoder's own working memory (a
// progressive file's coefficients) is held to twice the picture's decoded
// size (at least 32 MB).
Result<std::shared_ptr<Image>> decodeJPEG(const std::string& bytes, int maxDimension, double scale);
// Encodes straight RGBA (alpha ignored); empty on failure.
std::string encodeJPEG(const std::string& rgba, int width, int height, double quality);

}  // namespace plat::detail

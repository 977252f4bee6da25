#pragma once
// libjpeg behind two functions; errors come back as values, never longjmp
// out of the caller.

#include <memory>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Result.h"

namespace plat {
class Image;
}

namespace plat::detail {

// Decodes row by row straight into the returned image's pixels (opaque),
// turned upright by the file's Exif orientation; grey, colour and
// four-colour (CMYK, YCCK, Adobe's inverted inks included) files all come
// out as RGB. The header is held to the decode budget (PictureBudget.h)
// before anything large is allocated: its sides, at least a bit of scan
// data for every block it claims, and at most kMaxJpegScans scans. The
// decoder's own working memory (a progressive file's coefficients) is held
// to twice the picture's decoded size (at least 32 MB). A file whose data
// is damaged or ends before the picture does is refused; one missing only
// its end marker gives the picture and a warning. Warnings and refusals go
// to the log under `name`.
Result<std::shared_ptr<Image>> decodeJPEG(const std::string& bytes, const std::string& name, double scale);
// Encodes straight RGBA (alpha ignored); empty on failure.
std::string encodeJPEG(const std::string& rgba, int width, int height, double quality);

}  // namespace plat::detail

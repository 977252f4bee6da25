#pragma once
// libpng's reader behind one function; errors come back as values, never
// longjmp out of the caller.

#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace plat {
class Image;
}

namespace plat::detail {

// Decodes every colour type, bit depth and interlacing row by row straight
// into the returned image's pixels, as premultiplied BGRA in sRGB (Cairo's
// ARGB32 on a little-endian machine). Samples of a file with no colour chunk are taken as
// sRGB, as every viewer does; a gAMA chunk is honoured. A header past the
// decode budget (PictureBudget.h), or one that claims more rows than its
// compressed data can inflate to, is refused before the picture is
// allocated. A file that ends before its last row, or whose data is damaged
// (the zlib stream's own checksum included), is refused; one that ends after
// its last row (only the closing chunks missing) gives the picture and a
// warning. Warnings and refusals go to the log under `name`. A small plain
// file's image data is inflated and checked in one call before libpng reads
// it (PngPreinflate.h), only when zlib's rules take the stream; the outcome
// is the same either way.
// `road` leaves every file to libpng as it is (the benchmarks time both).
enum class PngRoad : int { InflateAhead, LibpngAlone };
Result<std::shared_ptr<Image>> decodePNG(const std::string& bytes, const std::string& name, double scale,
                                         PngRoad road = PngRoad::InflateAhead);

}  // namespace plat::detail

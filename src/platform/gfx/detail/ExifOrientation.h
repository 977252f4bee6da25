#pragma once
// The orientation an Exif block gives its photo: how the stored rows must be
// turned to stand upright, as the phone shows them. Reads only the bytes.

#include <string_view>

namespace plat::detail {

// The Orientation tag (0x0112) of the first image directory of `tiff` (an
// Exif block after its "Exif\0\0" prefix: a TIFF header in either byte
// order and its directories), 1 to 8; 1 (upright) when the tag is missing,
// out of range, or the block cannot be read.
int exifOrientation(std::string_view tiff);

}  // namespace plat::detail

#pragma once
// A walk over a JPEG's markers that decodes nothing: how many bytes of
// entropy-coded data its scans hold (what a header's size is weighed
// against before the picture is allocated), whether the file reaches its
// end marker, and where its Exif block is. Reads only the bytes; linear in
// their length.

#include <cstdint>
#include <string_view>

namespace plat::detail {

struct JpegLayout {
  // Bytes between each scan's header and the marker that ends it (restart
  // markers and stuffed bytes included).
  uint64_t entropyCodedBytes = 0;
  // The file reaches an end-of-image marker.
  bool ended = false;
  // The TIFF data of the first APP1 block that starts "Exif\0\0", empty
  // when there is none; a view into the bytes walked.
  std::string_view exif;
};

// `bytes` starts with the start-of-image marker (FF D8); anything else
// walks to an empty layout.
JpegLayout readJpegLayout(std::string_view bytes);

}  // namespace plat::detail

#include "platform/gfx/detail/JpegCodec.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/core/Log.h"
#include "platform/gfx/Image.h"

namespace plat::detail {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  // The data ran out (libjpeg then makes up an end marker) and the
  // compressed rows stopped short of what the picture needs. The first
  // alone is a file missing only its end marker.
  bool dataRanOut;
  bool rowsCutShort;
};

void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

// Level -1 is a warning (corrupt or missing data libjpeg worked around); the
// first of a file goes to the log, as libjpeg's own handler would print it.
// Higher levels are trace messages, dropped.
void onMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (err->pub.msg_code == JWRN_JPEG_EOF) err->dataRanOut = true;
  if (err->pub.msg_code == JWRN_HIT_MARKER) err->rowsCutShort = true;
  if (err->pub.num_warnings++ > 0) return;
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  Log::write(std::string("Image: JPEG: ") + text);
}

// Four-colour pixels, read in place of the BGRA ones they become. Adobe's
// files (the marker is there) store the inks inverted, 255 meaning none;
// others store the ink itself.
void cmykRowToBgra(uint8_t* row, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x) {
    uint8_t* px = row + size_t(x) * 4;
    const int k = inverted ? px[3] : 255 - px[3];
    const int r = inverted ? px[0] : 255 - px[0], g = inverted ? px[1] : 255 - px[1], b = inverted ? px[2] : 255 - px[2];
    px[0] = static_cast<uint8_t>((b * k + 127) / 255);
    px[1] = static_cast<uint8_t>((g * k + 127) / 255);
    px[2] = static_cast<uint8_t>((r * k + 127) / 255);
    px[3] = 255;
  }
}

}  // namespace

Result<std::shared_ptr<Image>> decodeJPEG(const std::string& bytes, int maxDimension, double scale) {
  static_assert(std::endian::native == std::endian::little, "JpegCodec: rows are decoded in little-endian pixel order");
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  // Declared before the jump point: a failed decode drops what it made.
  std::shared_ptr<Image> image;
  auto refuse = [&](long code, const std::string& what) {
    jpeg_destroy_decompress(&cinfo);
    image.reset();
    return Error::withDescription(kImageErrorDomain, code, what);
  };
  if (setjmp(err.jump)) return refuse(2, std::string("Image: cannot decode JPEG: ") + err.message);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > unsigned(maxDimension) ||
      cinfo.image_height > unsigned(maxDimension))
    return refuse(3, "Image: JPEG size out of range");
  // Huffman coding spends at least one bit on every 8 x 8 block of every
  // component (its DC difference), so the data bounds the blocks it holds.
  // Arithmetic coding has no such floor; its files are rare.
  if (!cinfo.arith_code) {
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
      blocks += uint64_t(cinfo.comp_info[c].width_in_blocks) * uint64_t(cinfo.comp_info[c].height_in_blocks);
    if (uint64_t(bytes.size()) * 8 < blocks) return refuse(2, "Image: not enough image data for the JPEG's size");
  }
  // A progressive file keeps every coefficient until its last scan: two
  // bytes a sample, up to 1.5 times the decoded size (no subsampling). The
  // format needs that; it is allowed up to twice the decoded size (at least
  // 32 MB), and a file that would need more is refused ("backing store not
  // supported") instead of costing any amount.
  constexpr size_t kWorkingFloor = size_t{32} << 20;
  const size_t decodedSize = size_t(cinfo.image_width) * size_t(cinfo.image_height) * 4;
  cinfo.mem->max_memory_to_use = static_cast<long>(std::max(2 * decodedSize, kWorkingFloor));
  // CMYK and YCCK come out as CMYK, turned into BGRA row by row; the rest as
  // BGRA directly (Cairo's byte order; alpha is written 255).
  const bool fourColour = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool inverted = cinfo.saw_Adobe_marker;
  cinfo.out_color_space = fourColour ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  image = Image::tryCreate(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), scale);
  if (!image) return refuse(5, "Image: no memory for the picture");
  uint8_t* pixels = image->mutableData();
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* rows[1] = {pixels + size_t(cinfo.output_scanline) * size_t(image->stride())};
    if (jpeg_read_scanlines(&cinfo, rows, 1) == 1 && fourColour) cmykRowToBgra(rows[0], cinfo.output_width, inverted);
  }
  // libjpeg fills rows past the end of the data with grey and only warns:
  // half a picture is refused, as a short PNG is. A file that ends after its
  // last row (only the end marker missing) keeps its picture; the warning
  // is in the log.
  if (err.dataRanOut && err.rowsCutShort) return refuse(2, "Image: cannot decode JPEG: the file ends before the picture does");
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  image->markDirty();
  return image;
}

std::string encodeJPEG(const std::string& rgba, int width, int height, double quality) {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(size_t(width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  int q = static_cast<int>(quality * 100 + 0.5);
  jpeg_set_quality(&cinfo, q < 1 ? 1 : (q > 100 ? 100 : q), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const char* in = &rgba[size_t(cinfo.next_scanline) * width * 4];
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) row[size_t(x) * 3 + k] = static_cast<uint8_t>(in[x * 4 + k]);
    unsigned char* rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace plat::detail

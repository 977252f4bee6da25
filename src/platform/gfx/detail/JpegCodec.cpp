#include "platform/gfx/detail/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "platform/gfx/Image.h"

namespace plat::detail {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

void onMessage(j_common_ptr, int) {}

}  // namespace

std::optional<Error> decodeJPEG(const std::string& bytes, int maxDimension, const JpegTarget& target) {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return Error::withDescription(kImageErrorDomain, 2, std::string("Image: cannot decode JPEG: ") + err.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > unsigned(maxDimension) ||
      cinfo.image_height > unsigned(maxDimension)) {
    jpeg_destroy_decompress(&cinfo);
    return Error::withDescription(kImageErrorDomain, 3, "Image: JPEG size out of range");
  }
  // The 32-bit word A R G B in memory order, alpha filled with 255.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  cinfo.out_color_space = JCS_EXT_BGRA;
#else
  cinfo.out_color_space = JCS_EXT_ARGB;
#endif
  jpeg_start_decompress(&cinfo);
  size_t stride = 0;
  uint8_t* pixels = target(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), stride);
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* rows[1] = {pixels + size_t(cinfo.output_scanline) * stride};
    jpeg_read_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return std::nullopt;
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

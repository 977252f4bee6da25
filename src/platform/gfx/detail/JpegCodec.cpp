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
#include "platform/gfx/detail/ExifOrientation.h"
#include "platform/gfx/detail/JpegLayout.h"
#include "platform/gfx/detail/PictureBudget.h"
#include "platform/gfx/detail/UprightRows.h"

// libjpeg repairs what it can of a damaged file and only warns: it fills
// rows past the end of the data with grey, decodes an arithmetic scan past
// its end from made-up zeros, and leaves a progressive picture blurred when
// its later scans are missing. A picture is shown only when it decoded
// whole, so the warnings that say the data is corrupt or ended early stop
// the decode at once and refuse the file, as does a progressive file whose
// scans leave a coefficient unrefined. The one repair kept is a file that
// ends after its last row with only its end marker missing: the picture is
// whole, and the warning goes to the log.

namespace plat::detail {

namespace {

enum class Verdict : int { None, CutShort, Damaged, TooManyScans };

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  const std::string* name;  // what the log calls the picture
  char message[JMSG_LENGTH_MAX];
  // Set by the handlers before they jump out; read after the jump.
  Verdict verdict;
  // libjpeg ran out of data and made up an end marker.
  bool dataRanOut;
};

ErrorManager& managerOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

void logLine(const ErrorManager& err, const char* text) {
  Log::write("Image: " + *err.name + ": JPEG: " + text);
}

void onError(j_common_ptr cinfo) {
  ErrorManager& err = managerOf(cinfo);
  (*cinfo->err->format_message)(cinfo, err.message);
  logLine(err, err.message);
  longjmp(err.jump, 1);
}

// What a warning says of the picture. The data running out is only the end
// marker missing when it happens inside the last row of blocks of a scan
// (the decoder reads a little ahead) or after it; anywhere else rows are
// missing. Bytes left over before a marker are damage once a scan has been
// read (the decoder and the encoder disagree on where its data ends);
// before the first scan they are stray bytes between header blocks.
Verdict judge(j_decompress_ptr cinfo, int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
      managerOf(reinterpret_cast<j_common_ptr>(cinfo)).dataRanOut = true;
      return cinfo->input_scan_number == 0 || cinfo->input_iMCU_row + 1 < cinfo->total_iMCU_rows ? Verdict::CutShort
                                                                                                 : Verdict::None;
    case JWRN_EXTRANEOUS_DATA: return cinfo->input_scan_number > 0 ? Verdict::Damaged : Verdict::None;
    case JWRN_HIT_MARKER: return Verdict::CutShort;
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION: return Verdict::Damaged;
    default: return Verdict::None;
  }
}

// Level -1 is a warning; higher levels are trace messages, dropped. A
// warning that refuses the picture is logged and ends the decode; of the
// others only a file's first is logged, as libjpeg's own handler would.
void onDecoderMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  ErrorManager& err = managerOf(cinfo);
  const Verdict verdict = judge(reinterpret_cast<j_decompress_ptr>(cinfo), err.pub.msg_code);
  if (verdict == Verdict::None && err.pub.num_warnings++ > 0) return;
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  logLine(err, text);
  if (verdict == Verdict::None) return;
  err.verdict = verdict;
  longjmp(err.jump, 1);
}

// Called as the decoder works through each scan: a file of more scans than
// the budget allows is refused when the first one past it begins.
void onProgress(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
  ErrorManager& err = managerOf(cinfo);
  err.verdict = Verdict::TooManyScans;
  longjmp(err.jump, 1);
}

// The encoder's failures come back as an empty result; it has nothing to
// say of a picture it was handed.
void onEncoderError(j_common_ptr cinfo) { longjmp(managerOf(cinfo).jump, 1); }
void onEncoderMessage(j_common_ptr, int) {}

// The sentence for a decode that jumped out.
Error refusalOf(const ErrorManager& err, const jpeg_decompress_struct& cinfo) {
  switch (err.verdict) {
    case Verdict::CutShort: return pictureCutShort();
    case Verdict::Damaged: return pictureDamaged();
    case Verdict::TooManyScans: return pictureTooManyScans();
    case Verdict::None: break;
  }
  switch (err.pub.msg_code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE: return pictureNoMemory();
    case JERR_BAD_PRECISION:
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL: return pictureUnsupported();
    // A frame header of height 0 leaves the height to a DNL marker after
    // the first scan, which libjpeg does not read; no width is damage.
    case JERR_EMPTY_IMAGE:
      return cinfo.image_height == 0 && cinfo.image_width > 0 ? pictureUnsupported() : pictureDamaged();
    default: return err.dataRanOut ? pictureCutShort() : pictureDamaged();
  }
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

// Every 8 x 8 block of every component, as the frame header lays them out.
uint64_t blocksOf(const jpeg_decompress_struct& cinfo) {
  uint64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c)
    blocks += uint64_t(cinfo.comp_info[c].width_in_blocks) * uint64_t(cinfo.comp_info[c].height_in_blocks);
  return blocks;
}

bool everyCoefficientRefined(const jpeg_decompress_struct& cinfo) {
  if (!cinfo.coef_bits) return true;  // a sequential file
  for (int c = 0; c < cinfo.num_components; ++c)
    for (int k = 0; k < DCTSIZE2; ++k)
      if (cinfo.coef_bits[c][k] != 0) return false;
  return true;
}

}  // namespace

Result<std::shared_ptr<Image>> decodeJPEG(const std::string& bytes, const std::string& name, double scale) {
  static_assert(std::endian::native == std::endian::little, "JpegCodec: rows are decoded in little-endian pixel order");
  const JpegLayout layout = readJpegLayout(bytes);
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  err.name = &name;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onDecoderMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = onProgress;
  // Declared before the jump point: a failed decode drops what it made.
  std::shared_ptr<Image> image;
  std::vector<uint8_t> batch;
  auto refuse = [&](const Error& why) {
    jpeg_destroy_decompress(&cinfo);
    image.reset();
    return why;
  };
  if (setjmp(err.jump)) return refuse(refusalOf(err, cinfo));
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (auto outside = checkPictureSize(cinfo.image_width, cinfo.image_height)) return refuse(*outside);
  // Every coding spends at least a bit on each 8 x 8 block of each
  // component: Huffman coding on its DC difference, in the sequential scan
  // or the first DC scan of a progressive file. Arithmetic coding can spend
  // far less on a flat picture, but such a file carries next to no picture,
  // and a few hundred bytes must not claim a gigabyte of pixels: it is held
  // to the same floor. Only the scans' data counts, not comments or other
  // blocks around it.
  if (layout.entropyCodedBytes * 8 < blocksOf(cinfo))
    return refuse(layout.ended ? pictureDataTooShort(cinfo.image_width, cinfo.image_height) : pictureCutShort());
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
  const int orientation = exifOrientation(layout.exif);
  const int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  image = orientationSwapsSides(orientation) ? Image::tryCreateUncleared(height, width, scale)
                                             : Image::tryCreateUncleared(width, height, scale);
  if (!image) return refuse(pictureNoMemory());
  uint8_t* pixels = image->mutableData();
  const size_t stride = size_t(image->stride());
  if (orientation == 1) {
    // Straight into the picture's rows.
    while (cinfo.output_scanline < cinfo.output_height) {
      unsigned char* rows[1] = {pixels + size_t(cinfo.output_scanline) * stride};
      if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return refuse(pictureDamaged());
      if (fourColour) cmykRowToBgra(rows[0], cinfo.output_width, inverted);
    }
  } else {
    // A batch of rows at a time, each turned into place.
    constexpr int kBatchRows = 16;
    const size_t rowBytes = size_t(width) * 4;
    batch.resize(rowBytes * kBatchRows);
    const UprightRows upright(orientation, width, height, pixels, stride);
    while (cinfo.output_scanline < cinfo.output_height) {
      const int first = static_cast<int>(cinfo.output_scanline);
      int count = 0;
      for (; count < kBatchRows && cinfo.output_scanline < cinfo.output_height; ++count) {
        unsigned char* rows[1] = {batch.data() + size_t(count) * rowBytes};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return refuse(pictureDamaged());
        if (fourColour) cmykRowToBgra(rows[0], cinfo.output_width, inverted);
      }
      upright.place(batch.data(), rowBytes, first, count);
    }
  }
  // A progressive file cut at a scan boundary decodes without a warning
  // about its data: its later scans are simply not there.
  if (!everyCoefficientRefined(cinfo)) return refuse(pictureCutShort());
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  image->markDirty();
  return image;
}

std::string encodeJPEG(const std::string& rgba, int width, int height, double quality) {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onEncoderError;
  err.pub.emit_message = onEncoderMessage;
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

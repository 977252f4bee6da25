#pragma once
// Conversion of BGRA pixels into a pixel buffer of any capture format, with
// the YCbCr matrix and range the format implies ('420f' full range, '420v'
// video range with black at 16). Used by the frame sources.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/media/PixelBuffer.h"

namespace plat {

// Y, Cb, Cr (0..255) of an sRGB colour under the given matrix and range.
void rgbToYCbCr(uint8_t r, uint8_t g, uint8_t b, YCbCrMatrix matrix, bool fullRange, uint8_t out[3]);

// A buffer of `format` holding the BGRA picture (`width` and `height` even for
// the 420 formats).
std::shared_ptr<PixelBuffer> pixelBufferFromBGRA(const uint8_t* bgra, size_t bytesPerRow, int width, int height,
                                                 uint32_t format, YCbCrMatrix matrix = YCbCrMatrix::ITU_R_709_2);

// A 4:2:0 buffer of `format` ('420f' or '420v', BT.601, `width` and
// `height` even) from a YUYV 4:2:2 picture in video range, as webcams send
// it, scaled to the size by nearest sampling. Integer arithmetic only: luma
// is copied (video range) or stretched to full range; each chroma sample is
// the mean of the two source rows that its block covers.
std::shared_ptr<PixelBuffer> biPlanarFromYUYV(const uint8_t* yuyv, size_t bytesPerLine, int sourceWidth,
                                              int sourceHeight, uint32_t format, int width, int height);

}  // namespace plat

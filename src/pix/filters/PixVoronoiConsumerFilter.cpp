/*
 * Builds the two-input shader that recolours a Voronoi diagram from a picture, and uploads the
 * diagram's size, which the shader divides by, once that size passes the seed-image check.
 */
#include "pix/filters/PixVoronoiConsumerFilter.h"

#include <string>

#include "pix/filters/PixBlendShader.h"
#include "pix/filters/PixUniformLookup.h"
#include "pix/filters/PixVoronoiSeeds.h"

namespace pix {

namespace {
// A seed at pixel (128, 64) of a 256 by 256 diagram samples the picture at (0.5, 0.25).
const char* const kVoronoiConsumerFilterBody =
    "  gl_FragColor = texture2D(inputImageTexture, seedPosition(overlay) / size);\n";
}  // namespace

PixVoronoiConsumerFilter::PixVoronoiConsumerFilter()
    : PixTwoInputFilter(blendShader(kVoronoiConsumerFilterBody,
                                    std::string("uniform vec2 size;\n") + kPixVoronoiSeedPositionFunction)) {
  sizeUniform_ = uniformLocation(filterProgram_, "size");
}

void PixVoronoiConsumerFilter::setSizeInPixels(PixSize size) {
  sizeInPixels_ = size;
  if (!voronoiSizeIsValid(size, "Voronoi point texture must be a power of 2.  Texture size %f, %f")) return;
  setSize(size, sizeUniform_, filterProgram_);
}

}  // namespace pix

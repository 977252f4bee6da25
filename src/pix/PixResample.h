#pragma once
// Redraws a bitmap of 4-byte pixels at another size, stretched to fill it,
// with bilinear filtering. The channel order is kept as it is. Used for
// images beyond the texture limit and for padded (power-of-two) textures.
#include <cstddef>
#include <cstdint>

namespace pix {

void resamplePixels(const uint8_t* source, int sourceWidth, int sourceHeight, size_t sourceBytesPerRow,
                    uint8_t* destination, int destinationWidth, int destinationHeight, size_t destinationBytesPerRow);

}  // namespace pix

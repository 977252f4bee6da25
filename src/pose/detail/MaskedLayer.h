#pragma once
// The thumbnail's half-size texture of a layer with a colour picture and a
// separate mask: the colour picked by nearest texel, the mask (its alpha,
// or its luminance when it is opaque) reduced with the box filter the
// drawing library uses for a clip mask drawn smaller, and the two
// multiplied, in one pass over the target rows. The same picture the
// drawing context makes through its group, layer and mask surfaces (within
// 2/255), at a fraction of the cost. Main thread.

#include <memory>

#include "platform/gfx/Image.h"

namespace pose::detail {

// True when both pictures shrink into width x height by 1.5 to 16 times
// along each axis, the range maskedLayer draws; others take the drawing
// context's road.
bool maskedLayerHandles(const plat::Image& color, const plat::Image& mask, int width, int height);

// Null when the memory for the picture cannot be had.
std::shared_ptr<plat::Image> maskedLayer(const plat::Image& color, const plat::Image& mask, int width, int height);

}  // namespace pose::detail

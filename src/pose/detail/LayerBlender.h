#pragma once
// Draws one pose layer's texture into the thumbnail with a separable blend
// mode, in one pass over the covered rows: bilinear samples with padded
// edges, the layer rectangle's partial coverage at its borders, and the
// blend, as the drawing context would give them (within 2/255), without
// the general compositing road the drawing library takes for these modes
// (a generic fetch and combine per pixel, several times the cost).
// Main thread, like the thumbnail.

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace pose::detail {

// True for what blendLayer draws: the modes multiply, screen, overlay,
// darken, lighten and hard light, over a rectangle within a million pixels
// of the origin that stretches the texture between 1/256 and 4096 times
// (its fixed-point sums cannot overflow there). Normal goes through the
// drawing library's own fast road; the other modes (dodge, burn, soft
// light, colour) and far-off or degenerate rectangles (from a pose's
// boxes, which come from outside) through its general one.
bool layerBlenderHandles(plat::BlendMode mode, const plat::Image& texture, const plat::Rect& rect);

// Draws `texture` stretched over `rect` (device pixels of `target`) with
// `mode`; layerBlenderHandles must accept them.
void blendLayer(plat::Image& target, const plat::Image& texture, const plat::Rect& rect, plat::BlendMode mode);

}  // namespace pose::detail

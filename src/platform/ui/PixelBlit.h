#pragma once
// Lays a picture over a drawing at whole pixels and one-to-one scale without
// going through Cairo's paint: the compositor's sprites, backings and
// resampled copies are drawn this way frame after frame, and Cairo's set-up
// per paint (patterns, pixman images, clip reduction) costs as much as the
// pixels of a small picture. The pixels come out as Cairo's own OVER gives
// them (the same rounding), so a frame does not change with the path taken.
// Any thread, one drawing context at a time.

#include <cstddef>
#include <cstdint>

typedef struct _cairo cairo_t;

namespace plat {

class Image;

// Draws `source` with its top left at pixel (x, y) of `cr`'s target, faded
// by `alpha`, exactly as painting it there with Cairo would; false, with
// nothing drawn, where this cannot: drawing into a group, an operator other
// than OVER, a transform, a clip that is not whole-pixel rectangles, a target or source
// that is not an ARGB image surface, a device offset or scale.
bool blitOver(cairo_t* cr, const Image& source, int x, int y, double alpha = 1.0);

// One row of premultiplied ARGB pixels: dst = src x alpha/255 OVER dst.
void blendRowOver(uint32_t* dst, const uint32_t* src, size_t count, uint32_t alpha);

}  // namespace plat

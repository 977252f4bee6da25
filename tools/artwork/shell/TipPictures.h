#pragma once
// The first-run tips' gesture pictures: a hand sliding along a card, two
// fingers pinching, and a finger holding the shutter. The holding picture
// sits over the shutter with the screen dimmed around it, so it carries the
// same dim to its edges and leaves only a round window on the shutter.

#include "ArtworkCanvas.h"

namespace artwork {

// The dim laid around the holding picture, which the picture repeats.
inline const plat::Color kTipShade = plat::Color::rgb(16, 53, 84, 0.9);

Draw slideTip();
Draw pinchTip();
// `shutter`: the shutter's centre in the picture's points, `radius` the
// window left clear around it.
Draw holdTip(plat::Point shutter, double radius);

}  // namespace artwork

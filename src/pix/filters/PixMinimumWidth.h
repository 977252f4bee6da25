#pragma once
// Widths given as a fraction of the image width never go below one texel:
// 1 / the input width, or 1 / 2048 while the width is not known yet.
namespace pix {

float atLeastOneTexel(float fraction, float inputWidth);

}  // namespace pix

#pragma once
// The GLSL test shared by the non-maximum suppression filters: `c` is a
// local maximum when it is strictly above t, tl, l and bl and at least b,
// br, r and tr, so of a run of equal values only one pixel survives.
namespace pix {

extern const char* const kLocalMaximumTest;  // sets float isLocalMaximum (1 or 0)

}  // namespace pix

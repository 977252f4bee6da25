#pragma once
// Where the pixels of a target row or column sample a stretched picture,
// as the drawing library maps them, so that the pose thumbnail's own
// drawing loops pick the same texels with the same weights. Main thread.

#include <cstdint>
#include <vector>

namespace pose::detail {

// For target pixels [from, to) of a span [start, start + length) that
// stretches `texels` texels: each pixel's centre mapped into the picture,
// in texels, 16.16 fixed point. The mapping is rounded to fixed point and
// anchored exactly at the middle of [from, to), where the library anchors
// it. `stepped`: the first point is mapped and the later ones add the
// rounded step, as the library walks along a row; otherwise each point is
// mapped on its own, as the library does for each new row.
std::vector<int64_t> samplePoints(int from, int to, double start, double length, int texels, bool stepped);

}  // namespace pose::detail

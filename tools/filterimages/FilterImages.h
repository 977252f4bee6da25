#pragma once
// filterimages: the camera filters' bundle images, drawn for this project:
// the nine lookup looks (from lookupgen), the colour maps of the ink, film,
// blue-ink and poster looks (256 x 3, one colour ramp per row) and the
// screen, overlay and soft-light blend maps (256 x 256 tables, x the layer
// value and y the base value, grey). Each comes as PNG data and is stored in
// the bundle in its blanked form (platform/gfx/BundleImageForm.h) under its
// ".jpg" name.
#include <functional>
#include <string>
#include <vector>

namespace filterimages {

struct FilterImage {
  std::string fileName;
  // The intact PNG data.
  std::function<std::string()> png;
};

const std::vector<FilterImage>& filterImages();

// The blend maps' formulas (0..1): `layer` over `base`.
float screenBlend(float layer, float base);
float overlayBlend(float layer, float base);
float softLightBlend(float layer, float base);

}  // namespace filterimages

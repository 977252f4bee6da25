#pragma once
// The layer filter of the colour blend mode: the layer's hue and saturation
// with the image's luminance, mixed by the layer's alpha. No blend map.
#include "camera/filters/VXFilterSceneBlend.h"

namespace camera {

class VXFilterSceneColor : public VXFilterSceneBlend {
 public:
  VXFilterSceneColor();
};

}  // namespace camera

/*
 * Builds the layer filter that runs the colour-blend shader, which keeps the image's luminance
 * under the layer's colour.
 */
#include "camera/VXFilterSceneColor.h"

#include "camera/VXFilterSceneShaders.h"

namespace camera {

VXFilterSceneColor::VXFilterSceneColor() : VXFilterSceneBlend(vxSceneColorShader()) {}

}  // namespace camera

/*
 * Hands the colour-blend shader to VXFilterSceneBlend; nothing else differs.
 */
#include "camera/filters/VXFilterSceneColor.h"

#include "camera/filters/VXFilterSceneShaders.h"

namespace camera {

VXFilterSceneColor::VXFilterSceneColor() : VXFilterSceneBlend(vxSceneColorShader()) {}

}  // namespace camera

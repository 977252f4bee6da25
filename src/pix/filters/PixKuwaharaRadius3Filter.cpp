/*
 * The same filter with the unrolled radius-3 shader; no uniforms to set.
 */
#include "pix/filters/PixKuwaharaRadius3Filter.h"

#include "pix/filters/PixKuwaharaShader.h"

namespace pix {

PixKuwaharaRadius3Filter::PixKuwaharaRadius3Filter() : PixFilter(kuwaharaRadius3Shader()) {}

}  // namespace pix

#pragma once
// The shader pairs of the separable morphology passes. A pass of radius n
// (1..4) samples the pixel ("centerTextureCoordinate") and n steps of
// ("texelWidthOffset", "texelHeightOffset") to either side
// ("oneStepNegativeTextureCoordinate" ... "fourStepsPositiveTextureCoordinate")
// and writes their maximum or minimum.
#include <cstdint>
#include <string>

namespace pix {

enum class PixMorphologyOperation : uint8_t { Dilation, Erosion };
enum class PixMorphologyChannels : uint8_t { Red, Rgba };

// Radius 0 and 1 give one step, 4 and above four.
unsigned morphologyStepsForRadius(unsigned radius);
std::string morphologyVertexShader(unsigned steps);
std::string morphologyFragmentShader(unsigned steps, PixMorphologyOperation operation, PixMorphologyChannels channels);
// Both passes of one step at once: the maximum or minimum over the 3 x 3
// neighbourhood the nearby-texel vertex shader hands over.
std::string morphologySquareFragmentShader(PixMorphologyOperation operation, PixMorphologyChannels channels);

}  // namespace pix

/*
 * Defines the GLSL text of the packed counter's increment and decode functions.
 */
#include "pix/filters/PixPackedCount.h"

namespace pix {

// Rounds each stored byte back to a digit, adds one to red and carries: (255, 0, 0) becomes (0, 1,
// 0), a count of 256. Blue stops at 255.
const char* const kPackedCountEncoder = R"(
highp vec4 addOneCount(highp vec4 packedCount) {
  highp vec3 digits = floor(packedCount.rgb * 255.0 + 0.5);
  digits.r += 1.0;
  if (digits.r > 255.0) { digits.r = 0.0; digits.g += 1.0; }
  if (digits.g > 255.0) { digits.g = 0.0; digits.b += 1.0; }
  return vec4(min(digits, vec3(255.0)) / 255.0, 1.0);
}
)";

// (0, 1, 0) decodes to 256 / 255.
const char* const kPackedCountDecoder = R"(
highp float decodePackedCount(highp vec4 packedCount) {
  highp vec3 digits = floor(packedCount.rgb * 255.0 + 0.5);
  return (digits.r + digits.g * 256.0 + digits.b * 65536.0) / 255.0;
}
)";

}  // namespace pix

#pragma once
// The one packing of the line accumulator's counts, used by the encoder
// (the parallel-coordinate transform with framebuffer reads) and the
// decoder (the packed thresholded suppression): red holds the lowest base-256
// digit, green the next, blue the next, each digit one byte. One count is
// one byte step, so 8-bit storage never rounds a digit. Decoded, a count n
// reads n / 255, the same unit as the blending accumulator (one step of
// 1 / 255 per line).
namespace pix {

// GLSL: vec4 addOneCount(vec4 packedCount) — the value after one more line.
extern const char* const kPackedCountEncoder;
// GLSL: float decodePackedCount(vec4 packedCount) — the count in 1/255 units.
extern const char* const kPackedCountDecoder;

}  // namespace pix

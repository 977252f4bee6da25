/*
 * Builds ACV tone-curve files byte by byte and keeps two named sets of them: well-formed samples
 * and malformed files made by cutting or overwriting the bytes of a good file. acvFile writes
 * every number as a big-endian 16-bit word through put16, so the byte offsets that hostileFiles
 * patches are fixed: version at 0–1, curve count at 2–3, then the first curve's point count at
 * 4–5.
 */
#include "curvegen/AcvBuilder.h"

namespace curvegen {

namespace {

// High byte first, so 300 is written as 0x01 then 0x2C.
void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xff));
}

const AcvCurve kIdentity = {{0, 0}, {255, 255}};
// Pairs are (output, input), so this maps input 128 to output 64.
const AcvCurve kDarkMidReds = {{0, 0}, {64, 128}, {255, 255}};
const AcvCurve kContrast = {{0, 0}, {40, 64}, {215, 192}, {255, 255}};

}  // namespace

std::string acvFile(int16_t version, const std::vector<AcvCurve>& curves) {
  std::string out;
  // A negative version is written as its two's-complement bits.
  put16(out, static_cast<uint16_t>(version));
  put16(out, static_cast<uint16_t>(curves.size()));
  for (const auto& curve : curves) {
    put16(out, static_cast<uint16_t>(curve.size()));
    for (const auto& [output, input] : curve) {
      put16(out, output);
      put16(out, input);
    }
  }
  return out;
}

std::vector<NamedFile> sampleFiles() {
  return {
      {"identity", acvFile(4, {kIdentity, kIdentity, kIdentity, kIdentity})},
      {"red_mid_dark", acvFile(4, {kIdentity, kDarkMidReds, kIdentity, kIdentity})},
      {"contrast", acvFile(4, {kContrast, kIdentity, kIdentity, kIdentity})},
      // Version 1 with a fifth curve, which is read and ignored.
      {"five_curves", acvFile(1, {kContrast, kDarkMidReds, kIdentity, kIdentity, {{10, 20}}})},
  };
}

std::vector<NamedFile> hostileFiles() {
  const std::string good = acvFile(4, {kIdentity, kIdentity, kIdentity, kIdentity});
  std::string lyingCount = acvFile(4, {kIdentity, kIdentity, kIdentity, kIdentity});
  // Offset 4 is the high byte of the first curve's point count; with the low byte 2 the count
  // reads 0x7f02.
  lyingCount[4] = '\x7f';  // the first curve claims 32512+ points
  std::string lyingTotal = good;
  // Offset 3 is the low byte of the curve count, turning 4 into 9.
  lyingTotal[3] = 9;  // nine curves announced, four present
  return {
      {"empty", ""},
      {"header_only", good.substr(0, 3)},
      {"cut_in_points", good.substr(0, good.size() - 3)},
      {"lying_point_count", lyingCount},
      {"lying_curve_count", lyingTotal},
      {"negative_curve_count", acvFile(4, {}).substr(0, 2) + "\xff\xfe"},
      {"three_curves", acvFile(4, {kIdentity, kIdentity, kIdentity})},
      {"level_above_255", acvFile(4, {{{0, 0}, {300, 255}}, kIdentity, kIdentity, kIdentity})},
      {"curve_without_points", acvFile(4, {{}, kIdentity, kIdentity, kIdentity})},
  };
}

}  // namespace curvegen

#pragma once
// curvegen: builds ACV tone-curve files from the format's description
// (big-endian 16-bit version, curve count, then per curve a point count and
// (output, input) level pairs), for tests, fuzz seeds and the bundle.
//
//   curvegen::acvFile(version, curves)   the bytes of a file
//   curvegen::sampleFiles()              named well-formed files
//   curvegen::hostileFiles()             named malformed files a reader must
//                                        reject (cut short, lying counts,
//                                        levels out of range, too few curves)
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace curvegen {

// (output, input) pairs, as stored.
using AcvCurve = std::vector<std::pair<uint16_t, uint16_t>>;

std::string acvFile(int16_t version, const std::vector<AcvCurve>& curves);

struct NamedFile {
  std::string name;
  std::string bytes;
};

std::vector<NamedFile> sampleFiles();
std::vector<NamedFile> hostileFiles();

}  // namespace curvegen

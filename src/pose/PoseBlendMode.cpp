/*
 * Maps pose-layer blend-mode names to indices, and indices to drawing blend modes, through two
 * tables whose positions correspond. Names are lower-cased before they are matched, so lookups
 * ignore case, and unknown or out-of-range input falls back to index 0 and Normal.
 */
#include "pose/PoseBlendMode.h"

#include <array>
#include <cctype>
#include <string>

namespace pose {

namespace {
// kNames and kModes must keep the same length and order, because an index found in one is used to
// read the other.
constexpr std::array<const char*, 11> kNames = {"normal",  "multiply",   "screen",    "overlay",
                                                "darken",  "lighten",    "colordodge", "colorburn",
                                                "softlight", "hardlight", "color"};
constexpr std::array<plat::BlendMode, 11> kModes = {
    plat::BlendMode::Normal,     plat::BlendMode::Multiply,  plat::BlendMode::Screen,
    plat::BlendMode::Overlay,    plat::BlendMode::Darken,    plat::BlendMode::Lighten,
    plat::BlendMode::ColorDodge, plat::BlendMode::ColorBurn, plat::BlendMode::SoftLight,
    plat::BlendMode::HardLight,  plat::BlendMode::Color};
std::string lowerCase(std::string_view name) {
  std::string lower(name);
  // Each char is cast to unsigned char before tolower, since passing a negative char to tolower is
  // undefined.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

// Searches the table from the start, so "SoftLight" becomes "softlight" and gives 8.
int32_t poseBlendModeIndex(std::string_view name) {
  std::string lower = lowerCase(name);
  for (size_t i = 0; i < kNames.size(); ++i)
    if (lower == kNames[i]) return static_cast<int32_t>(i);
  return 0;
}

plat::BlendMode poseBlendModeForIndex(int32_t index) {
  // An index of -1 or 11 gives Normal.
  if (index < 0 || index >= static_cast<int32_t>(kModes.size())) return plat::BlendMode::Normal;
  return kModes[static_cast<size_t>(index)];
}

bool poseBlendModeIsSpecial(std::string_view name) { return !name.empty() && lowerCase(name) != "normal"; }

}  // namespace pose

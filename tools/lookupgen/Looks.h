#pragma once
// The named looks the generator can write: each is a small colour formula
// applied to the identity lookup image.
//
//   lookupgen::looks()            every look, in a fixed order: "identity",
//                                 the library's "velmora", "tessaline",
//                                 "soft_elegance_1", "soft_elegance_2", and the
//                                 camera's "fantasy", "tulip", "lolita",
//                                 "chrome", "process", "transfer", "instant",
//                                 "autumn", "morning".
//   lookupgen::findLook(name)     that look, or null.
//   look.grade(rgb)               the formula (0..1 in and out).
//   look.image()                  its 512 x 512 lookup image.

#include <string>
#include <vector>

#include "lookupgen/LookupImage.h"

namespace lookupgen {

struct Look {
  std::string name;
  // A grade: saturation and contrast around mid-grey, then per-channel gamma,
  // lift (added in the shadows) and gain (scaled in the highlights).
  float saturation = 1.0f;
  float contrast = 1.0f;
  Rgb gamma{1.0f, 1.0f, 1.0f};
  Rgb lift{0.0f, 0.0f, 0.0f};
  Rgb gain{1.0f, 1.0f, 1.0f};

  Rgb grade(const Rgb& c) const;
  LookupImage image() const;
};

const std::vector<Look>& looks();
const Look* findLook(const std::string& name);

}  // namespace lookupgen

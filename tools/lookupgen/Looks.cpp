/*
 * Holds a fixed table of named colour grades and the formula each one applies. image() runs that
 * formula over every texel of the identity lookup through LookupImage::fromFormula. findLook picks
 * a grade from the table by exact name.
 */
#include "lookupgen/Looks.h"

#include <algorithm>
#include <cmath>

namespace lookupgen {

// The steps run in a fixed order: saturation scales each channel's distance from the weighted
// luminance, contrast scales the distance from 0.5, gamma is applied per channel, then lift and
// gain map 0..1 onto lift..gain. Example for "chrome" on grey 0.7: the luminance is 0.7, so
// saturation leaves it alone, and contrast gives 0.2 * 1.15 + 0.5 = 0.73.
Rgb Look::grade(const Rgb& c) const {
  const float luminance = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
  Rgb out{};
  for (int i = 0; i < 3; ++i) {
    float v = luminance + (c[i] - luminance) * saturation;
    v = (v - 0.5f) * contrast + 0.5f;
    // Clamping before pow keeps the base non-negative for fractional gammas.
    v = std::pow(std::clamp(v, 0.0f, 1.0f), gamma[i]);
    v = lift[i] + v * (gain[i] - lift[i]);
    out[i] = std::clamp(v, 0.0f, 1.0f);
  }
  return out;
}

LookupImage Look::image() const {
  // Capturing this works because fromFormula calls the lambda only before it returns.
  return LookupImage::fromFormula([this](const Rgb& c) { return grade(c); });
}

const std::vector<Look>& looks() {
  // "identity" takes every default, so its grade only clamps the input.
  static const std::vector<Look> all = {
      {"identity"},
      {"velmora", 1.10f, 1.08f, {0.92f, 1.0f, 1.10f}, {0.03f, 0.01f, 0.0f}, {1.0f, 0.97f, 0.90f}},
      {"tessaline", 0.90f, 1.12f, {1.08f, 0.98f, 0.94f}, {0.0f, 0.03f, 0.05f}, {0.96f, 1.0f, 1.0f}},
      {"soft_elegance_1", 0.85f, 0.92f, {0.95f, 0.97f, 1.0f}, {0.04f, 0.03f, 0.03f}, {1.0f, 0.98f, 0.96f}},
      {"soft_elegance_2", 0.95f, 1.05f, {1.0f, 1.0f, 1.02f}, {0.02f, 0.02f, 0.03f}, {0.99f, 0.98f, 0.97f}},
      {"fantasy", 1.30f, 1.05f, {0.95f, 1.05f, 0.85f}, {0.02f, 0.0f, 0.06f}, {1.0f, 0.95f, 1.0f}},
      {"tulip", 1.15f, 1.0f, {0.85f, 1.0f, 1.0f}, {0.05f, 0.0f, 0.02f}, {1.0f, 0.93f, 0.95f}},
      {"lolita", 0.90f, 0.95f, {0.90f, 0.95f, 0.92f}, {0.06f, 0.03f, 0.05f}, {1.0f, 0.96f, 0.98f}},
      {"chrome", 1.20f, 1.15f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
      {"process", 0.85f, 1.10f, {1.10f, 0.90f, 1.20f}, {0.0f, 0.04f, 0.08f}, {0.95f, 1.0f, 0.90f}},
      {"transfer", 0.80f, 1.05f, {1.0f, 1.05f, 0.95f}, {0.04f, 0.04f, 0.0f}, {0.97f, 0.97f, 0.92f}},
      {"instant", 0.90f, 0.90f, {0.90f, 0.92f, 1.05f}, {0.08f, 0.06f, 0.04f}, {1.0f, 0.97f, 0.90f}},
      {"autumn", 1.10f, 1.05f, {0.85f, 0.95f, 1.20f}, {0.04f, 0.02f, 0.0f}, {1.0f, 0.92f, 0.80f}},
      {"morning", 0.95f, 0.95f, {0.95f, 0.95f, 0.90f}, {0.03f, 0.03f, 0.05f}, {1.0f, 1.0f, 0.97f}},
  };
  return all;
}

const Look* findLook(const std::string& name) {
  const auto& all = looks();
  // The first exact match wins, and the returned pointer stays valid because the static table
  // never changes.
  auto it = std::find_if(all.begin(), all.end(), [&](const Look& l) { return l.name == name; });
  return it == all.end() ? nullptr : &*it;
}

}  // namespace lookupgen

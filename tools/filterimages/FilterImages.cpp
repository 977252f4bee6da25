/*
 * Produces the PNG data of the camera filters' images. It uses lookupgen's looks, four colour
 * ramps and three blend tables, all from formulas in this file. filterImages pairs each file name
 * with a function, so no image is drawn until its png() is called. toByte is the single point
 * where every float becomes a pixel byte.
 */
#include "filterimages/FilterImages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "lookupgen/Looks.h"
#include "platform/gfx/Image.h"

namespace filterimages {

namespace {

using Rgb = std::array<float, 3>;

// Clamps to 0..1 before rounding, so 0.5 becomes lround(127.5) = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::string encode(const std::vector<uint8_t>& rgba, int width, int height) {
  return plat::Image::fromRGBA(rgba.data(), width, height)->encodePNG();
}

// A 256 x 3 map whose rows all hold the ramp `colour(t)`, t = 0..1.
std::string rampMap(const std::function<Rgb(float)>& colour) {
  const int width = 256, height = 3;
  // Every byte starts at 255, which leaves alpha opaque; only the colour bytes are written
  // afterwards.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
  for (int x = 0; x < width; ++x) {
    // Dividing by 255 makes both ends exact: x = 0 gives t = 0 and x = 255 gives t = 1.
    const Rgb c = colour(static_cast<float>(x) / (width - 1));
    for (int y = 0; y < height; ++y) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = toByte(c[0]);
      p[1] = toByte(c[1]);
      p[2] = toByte(c[2]);
    }
  }
  return encode(rgba, width, height);
}

// A 256 x 256 grey table of `blend(layer = x, base = y)`.
std::string blendMap(float (*blend)(float, float)) {
  const int size = 256;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The column is passed as the layer and the row as the base, matching the header's
      // layer-over-base order.
      const uint8_t v = toByte(blend(x / 255.0f, y / 255.0f));
      uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = v;
    }
  return encode(rgba, size, size);
}

Rgb mix(const Rgb& a, const Rgb& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// Smoothstep: it fixes 0, 0.5 and 1 and flattens the slope at both ends.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Blue-black ink on warm paper.
Rgb ink(float t) { return mix({0.06f, 0.06f, 0.13f}, {0.96f, 0.92f, 0.82f}, smooth(t)); }
// Faded film: lifted teal shadows, cream highlights.
Rgb film(float t) {
  // Both halves meet at the same mid colour at t = 0.5, so the ramp has no jump; only the upper
  // half is eased.
  return t < 0.5f ? mix({0.12f, 0.16f, 0.18f}, {0.52f, 0.50f, 0.46f}, t * 2.0f)
                  : mix({0.52f, 0.50f, 0.46f}, {0.98f, 0.94f, 0.84f}, smooth((t - 0.5f) * 2.0f));
}
// Deep blue through sky blue to white.
Rgb blueInk(float t) {
  return t < 0.6f ? mix({0.02f, 0.05f, 0.22f}, {0.38f, 0.58f, 0.90f}, t / 0.6f)
                  : mix({0.38f, 0.58f, 0.90f}, {1.0f, 1.0f, 1.0f}, (t - 0.6f) / 0.4f);
}
// Five flat bands.
Rgb poster(float t) {
  static const Rgb bands[5] = {
      {0.10f, 0.12f, 0.30f}, {0.75f, 0.15f, 0.20f}, {0.95f, 0.50f, 0.15f}, {0.98f, 0.85f, 0.30f}, {0.98f, 0.96f, 0.88f}};
  // t = 1 gives 5, which min clamps to the last band; t = 0.39 gives 1.95, so band 1.
  return bands[std::min(4, static_cast<int>(t * 5.0f))];
}

std::function<std::string()> lookup(const char* name) {
  // Only the name pointer is captured, and the look is looked up and encoded on each call.
  return [name] { return lookupgen::findLook(name)->image().encodePNG(); };
}

}  // namespace

float screenBlend(float a, float b) { return 1.0f - (1.0f - a) * (1.0f - b); }

float overlayBlend(float a, float b) {
  // The base picks the branch: with base 0.25 and layer 0.5 the result is 2·0.5·0.25 = 0.25.
  return b < 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b);
}

float softLightBlend(float a, float b) {
  if (a <= 0.5f) return b - (1.0f - 2.0f * a) * b * (1.0f - b);
  // Both branches of d agree at base 0.25: the polynomial gives 0.5, and so does sqrt(0.25).
  const float d = b <= 0.25f ? ((16.0f * b - 12.0f) * b + 4.0f) * b : std::sqrt(b);
  return b + (2.0f * a - 1.0f) * (d - b);
}

const std::vector<FilterImage>& filterImages() {
  // Built once on first call; each entry renders its PNG only when png() runs.
  static const std::vector<FilterImage> images = {
      {"filter_lookup_fantasy.jpg", lookup("fantasy")},
      {"filter_lookup_tulip.jpg", lookup("tulip")},
      {"filter_lookup_lolita.jpg", lookup("lolita")},
      {"filter_lookup_chrome.jpg", lookup("chrome")},
      {"filter_lookup_process.jpg", lookup("process")},
      {"filter_lookup_transfer.jpg", lookup("transfer")},
      {"filter_lookup_instant.jpg", lookup("instant")},
      {"filter_lookup_autumn.jpg", lookup("autumn")},
      {"filter_lookup_morning.jpg", lookup("morning")},
      {"filter_map_ink.jpg", [] { return rampMap(ink); }},
      {"filter_map_film.jpg", [] { return rampMap(film); }},
      {"filter_map_blueink.jpg", [] { return rampMap(blueInk); }},
      {"filter_map_poster.jpg", [] { return rampMap(poster); }},
      {"filter_blend_screen.jpg", [] { return blendMap(screenBlend); }},
      {"filter_blend_overlay.jpg", [] { return blendMap(overlayBlend); }},
      {"filter_blend_softlight.jpg", [] { return blendMap(softLightBlend); }},
  };
  return images;
}

}  // namespace filterimages

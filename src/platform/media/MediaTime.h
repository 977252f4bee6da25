#pragma once
// A media time stamp: value / timescale seconds, with flags. Video frames
// carry their capture time; still images carry the indefinite time, which
// multi-input filters use to tell a still from a moving picture.
#include <cstdint>

namespace plat {

struct MediaTime {
  enum Flags : uint32_t { kValid = 1u, kHasBeenRounded = 2u, kPositiveInfinity = 4u, kNegativeInfinity = 8u,
                          kIndefinite = 16u };

  int64_t value = 0;
  int32_t timescale = 0;
  uint32_t flags = 0;
  int64_t epoch = 0;

  static MediaTime make(int64_t value, int32_t timescale) { return {value, timescale, kValid, 0}; }
  static MediaTime invalid() { return {}; }
  static MediaTime indefinite() { return {0, 0, kValid | kIndefinite, 0}; }
  static MediaTime fromSeconds(double seconds, int32_t timescale = 1000000000) {
    return make(static_cast<int64_t>(seconds * timescale), timescale);
  }

  bool isValid() const { return (flags & kValid) != 0; }
  bool isIndefinite() const { return isValid() && (flags & kIndefinite) != 0; }
  bool isNumeric() const { return isValid() && (flags & (kIndefinite | kPositiveInfinity | kNegativeInfinity)) == 0; }
  double seconds() const { return isNumeric() && timescale != 0 ? static_cast<double>(value) / timescale : 0.0; }

  friend bool operator==(const MediaTime& a, const MediaTime& b) {
    return a.value == b.value && a.timescale == b.timescale && a.flags == b.flags && a.epoch == b.epoch;
  }
};

}  // namespace plat

#pragma once
// The mascot's random source: one generator seeded once, from which every
// random choice of the mascot (which eye blinks, when the octopus comes and
// from which side) is drawn. Tests seed it with a fixed value.

#include <cstdint>
#include <random>

namespace app {

class VXMascotRandom {
 public:
  explicit VXMascotRandom(uint32_t seed) : engine_(seed == 0 ? 1u : seed) {}
  // The program's seed: whole seconds since 1 January 2001, remainder 65536.
  static uint32_t seedFromWallClock(double secondsSince1970) {
    constexpr double kSince2001 = 978307200.0;
    auto whole = static_cast<int64_t>(secondsSince1970 - kSince2001);
    return static_cast<uint32_t>(((whole % 65536) + 65536) % 65536);
  }
  // A non-negative number, as the C library's `random()`.
  long next() { return static_cast<long>(engine_() & 0x7fffffff); }
  // (random mod n) + base, the shape of every delay and pick here.
  long pick(long n, long base = 0) { return next() % n + base; }

 private:
  std::minstd_rand engine_;
};

}  // namespace app

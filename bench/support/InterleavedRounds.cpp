#include "InterleavedRounds.h"

#include <time.h>

#include <algorithm>

namespace vxbench {

namespace {
double nowMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
}  // namespace

std::vector<Timing> timeInterleaved(const std::vector<Contender>& contenders, int rounds, int framesPerRound) {
  std::vector<std::vector<double>> wall(contenders.size()), cpu(contenders.size());
  int frame = 0;
  for (int round = 0; round < rounds; ++round)
    for (size_t c = 0; c < contenders.size(); ++c) {
      const double wallStart = nowMs(CLOCK_MONOTONIC), cpuStart = nowMs(CLOCK_PROCESS_CPUTIME_ID);
      for (int i = 0; i < framesPerRound; ++i) contenders[c].runFrame(frame + i);
      wall[c].push_back((nowMs(CLOCK_MONOTONIC) - wallStart) / framesPerRound);
      cpu[c].push_back((nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / framesPerRound);
      if (c + 1 == contenders.size()) frame += framesPerRound;
    }
  std::vector<Timing> timings;
  for (size_t c = 0; c < contenders.size(); ++c) timings.push_back({median(wall[c]), median(cpu[c])});
  return timings;
}

}  // namespace vxbench

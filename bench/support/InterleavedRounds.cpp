/*
 * Runs each contender for a block of frames in turn, round after round, reading the monotonic
 * clock, the process CPU clock and the minor-fault count around each block. It then reduces each
 * contender's per-frame samples to medians and extremes. The helpers at the top format those
 * figures into the text printed beside a ratio.
 */
#include "InterleavedRounds.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

namespace vxbench {

namespace {
double nowMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Takes the upper middle for an even count (index 2 of 4) and needs at least one value.
  return values[values.size() / 2];
}

// Milliseconds with the precision their size needs.
std::string milliseconds(double ms) {
  char text[32];
  // Keeps about three significant figures: 123.4 prints 123, 12.34 prints 12.3, and 0.1234 prints
  // 0.123.
  std::snprintf(text, sizeof text, ms >= 100 ? "%.0f" : ms >= 10 ? "%.1f" : ms >= 1 ? "%.2f" : "%.3f", ms);
  return text;
}

std::string sideText(const char* name, double median, double least, double most) {
  return std::string(name) + " " + milliseconds(median) + " ms [" + milliseconds(least) + "-" + milliseconds(most) + "]";
}

std::string sideText(const char* name, const Timing& t, TimeKind kind) {
  return kind == TimeKind::Wall ? sideText(name, t.wallMs, t.wallMinMs, t.wallMaxMs)
                                : sideText(name, t.cpuMs, t.cpuMinMs, t.cpuMaxMs) + " CPU";
}
}  // namespace

std::vector<Timing> timeInterleaved(const std::vector<Contender>& contenders, int rounds, int framesPerRound) {
  std::vector<std::vector<double>> wall(contenders.size()), cpu(contenders.size()), faults(contenders.size());
  int frame = 0;
  for (int round = 0; round < rounds; ++round)
    for (size_t c = 0; c < contenders.size(); ++c) {
      const double faultsStart = minorFaults();
      const double wallStart = nowMs(CLOCK_MONOTONIC), cpuStart = nowMs(CLOCK_PROCESS_CPUTIME_ID);
      for (int i = 0; i < framesPerRound; ++i) contenders[c].runFrame(frame + i);
      // Dividing by framesPerRound makes each sample per frame: 3 frames in 45 ms give 15 ms.
      wall[c].push_back((nowMs(CLOCK_MONOTONIC) - wallStart) / framesPerRound);
      cpu[c].push_back((nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / framesPerRound);
      faults[c].push_back((minorFaults() - faultsStart) / framesPerRound);
      // The frame index advances only after the last contender, so every contender sees the same
      // frame numbers in a round.
      if (c + 1 == contenders.size()) frame += framesPerRound;
    }
  std::vector<Timing> timings;
  for (size_t c = 0; c < contenders.size(); ++c) {
    const auto [least, most] = std::minmax_element(wall[c].begin(), wall[c].end());
    const auto [leastCpu, mostCpu] = std::minmax_element(cpu[c].begin(), cpu[c].end());
    timings.push_back({median(wall[c]), median(cpu[c]), *least, *most, *leastCpu, *mostCpu, median(faults[c])});
  }
  return timings;
}

std::string sidesText(const Timing& ours, const Timing& peer, TimeKind kind) {
  return sideText("ours", ours, kind) + ", " + sideText("peer", peer, kind);
}

}  // namespace vxbench

#pragma once
// Runs the registered benchmarks and prints, after the usual table, the
// ratio of each pair given (ours against a peer, by real time per item).

#include <benchmark/benchmark.h>

#include "Goals.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The peer's time over ours, when both ran.
  std::optional<double> speed(const std::string& ours, const std::string& peer) const {
    auto a = times_.find(ours), b = times_.find(peer);
    if (a == times_.end() || b == times_.end() || a->second <= 0) return std::nullopt;
    return b->second / a->second;
  }
  // Both sides' mean times per item (the library's figure: no spread).
  std::string sides(const std::string& ours, const std::string& peer) const {
    char text[128];
    std::snprintf(text, sizeof text, "ours %.4g ns, peer %.4g ns (means, one run each)", times_.at(ours),
                  times_.at(peer));
    return text;
  }
  // Prints "what: ours/peer time ratio" and the speed ratio (peer/ours).
  void printRatio(const std::string& what, const std::string& ours, const std::string& peer) const {
    auto a = times_.find(ours), b = times_.find(peer);
    if (a == times_.end() || b == times_.end()) {
      std::printf("RATIO %-40s not measured\n", what.c_str());
      return;
    }
    std::printf("RATIO %-40s ours %.3f x the peer's time (%.2f x its speed)\n", what.c_str(), a->second / b->second,
                b->second / a->second);
  }

 private:
  std::map<std::string, double> times_;
};

// Typical main: run everything, then print the given pairs: {what, ours,
// peer} or {what, ours, peer, least speed against the peer, measure, peer
// name}, the longer form also printed as a goal line for scripts/bench.
inline int runWithRatios(int argc, char** argv, const std::vector<std::vector<std::string>>& pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& p : pairs) {
    reporter.printRatio(p[0], p[1], p[2]);
    if (p.size() < 6) continue;
    const double least = std::stod(p[3]);
    if (auto speed = reporter.speed(p[1], p[2]))
      printGoal(p[4], p[5], speedFigure(1.0, 1.0 / *speed), ">= " + p[3] + "x its speed", *speed >= least,
                reporter.sides(p[1], p[2]));
    else
      printGoal(p[4], p[5], "not measured", ">= " + p[3] + "x its speed", false);
  }
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}

}  // namespace vxbench

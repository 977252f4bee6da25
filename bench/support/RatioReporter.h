#pragma once
// Runs the registered benchmarks and prints, after the usual table, the
// ratio of each pair given (ours against a peer, by real time per item:
// the median of the repetitions when the run repeats them, which
// --benchmark_enable_random_interleaving then interleaves).

#include <benchmark/benchmark.h>

#include "Goals.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // No colours: scripts/bench reads the lines printed after the table.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.benchmark_name().substr(0, r.benchmark_name().find('/'));
      times_[name].push_back(r.GetAdjustedRealTime());
      units_[name] = benchmark::GetTimeUnitString(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median time per item of `name`, when it ran.
  std::optional<double> time(const std::string& name) const {
    auto found = times_.find(name);
    if (found == times_.end() || found->second.empty()) return std::nullopt;
    std::vector<double> t = found->second;
    std::nth_element(t.begin(), t.begin() + long(t.size() / 2), t.end());
    return t[t.size() / 2];
  }
  // The peer's time over ours, when both ran.
  std::optional<double> speed(const std::string& ours, const std::string& peer) const {
    auto a = time(ours), b = time(peer);
    if (!a || !b || *a <= 0) return std::nullopt;
    return *b / *a;
  }
  // Both sides' times per item.
  std::string sides(const std::string& ours, const std::string& peer) const {
    char text[160];
    std::snprintf(text, sizeof text, "ours %.4g %s, peer %.4g %s (medians of %zu and %zu runs)", *time(ours),
                  units_.at(ours).c_str(), *time(peer), units_.at(peer).c_str(), times_.at(ours).size(),
                  times_.at(peer).size());
    return text;
  }
  // Prints "what: ours/peer time ratio" and the speed ratio (peer/ours).
  void printRatio(const std::string& what, const std::string& ours, const std::string& peer) const {
    auto a = time(ours), b = time(peer);
    if (!a || !b) {
      std::printf("RATIO %-40s not measured\n", what.c_str());
      return;
    }
    std::printf("RATIO %-40s ours %.3f x the peer's time (%.2f x its speed)\n", what.c_str(), *a / *b, *b / *a);
  }
  // A goal line for ours taking at most `most` times the peer's time.
  void printTimeGoal(const std::string& measure, const std::string& peerName, const std::string& ours,
                     const std::string& peer, double most) const {
    char goal[64];
    std::snprintf(goal, sizeof goal, "<= %.2fx its time", most);
    if (auto s = speed(ours, peer))
      printGoal(measure, peerName, timeFigure(1.0, *s), goal, 1.0 / *s <= most, sides(ours, peer));
    else
      printGoal(measure, peerName, "not measured", goal, false);
  }

 private:
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, std::string> units_;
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

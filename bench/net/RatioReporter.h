#pragma once
// Runs the registered benchmarks and prints, after the usual table, the
// ratio of each pair given (ours against a peer, by real time per item).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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

// Typical main: run everything, then print the given pairs.
inline int runWithRatios(int argc, char** argv, const std::vector<std::vector<std::string>>& pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& p : pairs) reporter.printRatio(p[0], p[1], p[2]);
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}

}  // namespace vxbench

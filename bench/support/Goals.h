#pragma once
// One line per measured goal, which scripts/bench gathers from every
// benchmark program into its table:
//   GOAL<TAB>measure<TAB>peer<TAB>figure<TAB>goal<TAB>met|short<TAB>sides
// A figure is a ratio against the peer measured in the same run; `sides`
// gives both sides' medians and their spread over the rounds (empty where
// the figure is no ratio of two timed sides).
#include <cstdio>
#include <string>

namespace vxbench {

inline void printGoal(const std::string& measure, const std::string& peer, const std::string& figure,
                      const std::string& goal, bool met, const std::string& sides = "") {
  std::printf("GOAL\t%s\t%s\t%s\t%s\t%s\t%s\n", measure.c_str(), peer.c_str(), figure.c_str(), goal.c_str(),
              met ? "met" : "short", sides.c_str());
  std::fflush(stdout);
}

// "1.23x its speed" for a ratio of speeds (the peer's time / ours).
inline std::string speedFigure(double peerTime, double ourTime) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2fx its speed", peerTime / ourTime);
  return text;
}

// "0.81x its time" for a ratio of times (ours / the peer's).
inline std::string timeFigure(double ourTime, double peerTime) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2fx its time", ourTime / peerTime);
  return text;
}

}  // namespace vxbench

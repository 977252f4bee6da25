#pragma once
// Times several contenders in interleaved rounds (a block of frames of each
// in turn, round after round), so load from elsewhere on the machine falls
// on all of them alike. Reports the median per-frame wall time and the
// per-frame process CPU time (all threads: llvmpipe's and FFmpeg's workers
// included) of each.
#include <functional>
#include <string>
#include <vector>

namespace vxbench {

struct Contender {
  std::string name;
  std::function<void(int frame)> runFrame;  // waits until the frame is done
};

struct Timing {
  double wallMs = 0;  // median over the rounds, per frame
  double cpuMs = 0;   // median over the rounds, per frame
};

std::vector<Timing> timeInterleaved(const std::vector<Contender>& contenders, int rounds, int framesPerRound);

}  // namespace vxbench

#pragma once
// Times several contenders in interleaved rounds (a block of frames of each
// in turn, round after round), so load from elsewhere on the machine falls
// on all of them alike. Reports, per frame, the median wall time with its
// spread over the rounds, the median process CPU time (all threads:
// llvmpipe's and FFmpeg's workers included) and the median count of minor
// page faults (fresh memory touched for the first time).
#include <functional>
#include <string>
#include <vector>

namespace vxbench {

struct Contender {
  std::string name;
  std::function<void(int frame)> runFrame;  // waits until the frame is done
};

struct Timing {
  double wallMs = 0;     // median over the rounds, per frame
  double cpuMs = 0;      // median over the rounds, per frame
  double wallMinMs = 0;  // fastest round, per frame
  double wallMaxMs = 0;  // slowest round, per frame
  double cpuMinMs = 0;   // least CPU of a round, per frame
  double cpuMaxMs = 0;   // most CPU of a round, per frame
  double pageFaults = 0; // median over the rounds, per frame
};

std::vector<Timing> timeInterleaved(const std::vector<Contender>& contenders, int rounds, int framesPerRound);

enum class TimeKind { Wall, Cpu };

// "ours 12.3 ms [11.9-14.0], peer 10.1 ms [9.8-10.6]": both sides' medians
// and the range of their rounds, printed beside a ratio so a reader sees
// when a figure moved because the machine did.
std::string sidesText(const Timing& ours, const Timing& peer, TimeKind kind = TimeKind::Wall);

}  // namespace vxbench

#pragma once
// Shared set-up of the filter benchmarks: our filter (or group) against a
// libavfilter chain doing the same job on the same RGBA frames in the same
// run. Ours is upload -> filter -> read-back on the context queue; FFmpeg's
// is buffer source -> chain -> buffer sink. llvmpipe and libavfilter each
// get two threads. After every run it prints frames per second and the
// ratio ours / FFmpeg's per case (a case without an FFmpeg chain prints
// ours only).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pix/PixInput.h"
#include "pix/PixOutput.h"

namespace filterbench {

constexpr int kWidth = 1280, kHeight = 720;

// Where a frame enters our side and where it is read back.
struct Stage {
  std::shared_ptr<pix::PixInput> input;
  std::shared_ptr<pix::PixOutput> output;
  // Anything the stage needs kept alive (a lookup table's picture).
  std::shared_ptr<void> keep;
};

template <typename Filter>
Stage stage(const std::shared_ptr<Filter>& filter) {
  return {filter, filter, nullptr};
}

struct Case {
  std::string name;
  std::function<Stage()> make;
  pix::PixSize outputSize;
  std::string ffmpeg;  // a libavfilter chain, empty when FFmpeg has none
};

// Registers every case, runs them (benchmark command line in argc/argv)
// and prints the table of ratios. Returns the program's exit code.
int runComparison(int argc, char** argv, const std::vector<Case>& cases);

}  // namespace filterbench

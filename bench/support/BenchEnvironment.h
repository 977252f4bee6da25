#pragma once
// Process set-up every GL benchmark needs before the first GL call: the
// number of llvmpipe threads and, without a display, the surfaceless platform.
namespace vxbench {

// `threads` overrides LP_NUM_THREADS when positive; otherwise an existing
// value stays and 2 is the default.
void useHeadlessGl(int threads = 0);

// The value after `--threads` on the command line, or `fallback`.
int threadsArgument(int argc, char** argv, int fallback);

}  // namespace vxbench

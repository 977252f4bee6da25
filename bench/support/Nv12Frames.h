#pragma once
// Distinct NV12 (full range) test-pattern frames of one size with rising
// presentation times, made once before timing.
#include <memory>
#include <vector>

#include "platform/media/SampleBuffer.h"

namespace vxbench {

std::vector<std::shared_ptr<plat::SampleBuffer>> makeNv12Frames(int width, int height, int count = 8);

}  // namespace vxbench

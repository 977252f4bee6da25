#pragma once
// Feeding FFmpeg filter graphs from the pipeline's frames: an NV12 buffer
// source's arguments, an NV12 pixel buffer handed over without a copy, and
// draining the sink into a checksum (so the work cannot be optimised away).
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/frame.h>
}

#include "platform/media/PixelBuffer.h"

namespace vxbench {

// "video_size=WxH:pix_fmt=N:time_base=1/30:pixel_aspect=1/1".
std::string bufferSourceArguments(int width, int height, AVPixelFormat format);

// Wraps `frame`'s planes in `input` (no copy; `frame` must outlive the pass)
// and adds it to `source`. Aborts when FFmpeg refuses it.
void sendNv12Frame(AVFilterContext* source, AVFrame* input, const plat::PixelBuffer& frame, int64_t pts);

// Takes every finished frame out of `sink`; returns a byte of each middle row.
size_t drainSink(AVFilterContext* sink, AVFrame* output);

// Parses `chain` between the named outputs and inputs and configures the
// graph; aborts with a message when it fails. `outputs`/`inputs` are freed.
void configureGraph(AVFilterGraph* graph, const char* chain, AVFilterInOut* outputs, AVFilterInOut* inputs);

}  // namespace vxbench

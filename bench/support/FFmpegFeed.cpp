/*
 * Helpers for a filter graph: build a buffer source's argument string, hand an NV12 pixel buffer
 * to the graph's source without copying, drain finished frames from its sink into a checksum, and
 * parse and configure the graph. A caller configures the graph once, then for each frame sends
 * into the source and drains the sink.
 */
#include "FFmpegFeed.h"

#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace vxbench {

std::string bufferSourceArguments(int width, int height, AVPixelFormat format) {
  char args[128];
  snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=1/30:pixel_aspect=1/1", width, height,
           static_cast<int>(format));
  return args;
}

void sendNv12Frame(AVFilterContext* source, AVFrame* input, const plat::PixelBuffer& frame, int64_t pts) {
  av_frame_unref(input);
  input->format = AV_PIX_FMT_NV12;
  input->width = frame.width();
  input->height = frame.height();
  input->color_range = AVCOL_RANGE_JPEG;
  input->colorspace = AVCOL_SPC_BT709;
  input->pts = pts;
  input->data[0] = const_cast<uint8_t*>(frame.baseAddressOfPlane(0));
  input->data[1] = const_cast<uint8_t*>(frame.baseAddressOfPlane(1));
  input->linesize[0] = static_cast<int>(frame.bytesPerRowOfPlane(0));
  input->linesize[1] = static_cast<int>(frame.bytesPerRowOfPlane(1));
  // A one-byte buffer with a no-op free gives the frame a reference without owning the pixels, so
  // FFmpeg never frees them. KEEP_REF leaves input holding its own reference, which the next
  // call's unref clears.
  input->buf[0] = av_buffer_create(const_cast<uint8_t*>(frame.baseAddressOfPlane(0)), 1, [](void*, uint8_t*) {},
                                   nullptr, AV_BUFFER_FLAG_READONLY);
  if (av_buffersrc_add_frame_flags(source, input, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) abort();
}

size_t drainSink(AVFilterContext* sink, AVFrame* output) {
  size_t checksum = 0;
  while (av_buffersink_get_frame(sink, output) >= 0) {
    // Reads the first byte of the middle row: for a height of 720 that is row 360, at offset 360
    // times linesize.
    checksum += output->data[0][output->linesize[0] * (output->height / 2)];
    av_frame_unref(output);
  }
  return checksum;
}

void configureGraph(AVFilterGraph* graph, const char* chain, AVFilterInOut* outputs, AVFilterInOut* inputs) {
  if (avfilter_graph_parse_ptr(graph, chain, &inputs, &outputs, nullptr) < 0 ||
      avfilter_graph_config(graph, nullptr) < 0) {
    fprintf(stderr, "FFmpeg filter graph could not be built: %s\n", chain);
    abort();
  }
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
}

}  // namespace vxbench

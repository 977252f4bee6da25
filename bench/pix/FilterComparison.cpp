/*
 * Times each case's filter on our GPU pipeline against a libavfilter chain on the same synthetic
 * RGBA frames. makeFrames builds a few frames once. PixPass runs each frame through raw input,
 * then the stage, then raw output, synchronously on the context queue. AvPass pushes each frame
 * into a buffer source and drains the sink. runComparison picks cases by name, warms each side
 * with one untimed round, times the sides in interleaved rounds, then prints frames per second and
 * a goal line. Both passes add an output byte to a checksum so the results are actually consumed.
 */
#include "FilterComparison.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

#include "BenchEnvironment.h"
#include "Goals.h"
#include "InterleavedRounds.h"
#include "pix/PixContext.h"
#include "pix/PixRawDataInput.h"
#include "pix/PixRawDataOutput.h"

namespace filterbench {

namespace {

// Frames are picked by index modulo this count, so every round cycles through the same four
// frames.
constexpr int kDistinctFrames = 4;

std::vector<std::vector<uint8_t>> makeFrames() {
  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < kDistinctFrames; ++f) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
        // Values wrap through the uint8_t cast: at x = 1279 in frame 3, red is 254 + 21 = 275,
        // stored as 19.
        p[0] = static_cast<uint8_t>(x * 255 / kWidth + f * 7);
        p[1] = static_cast<uint8_t>(y * 255 / kHeight);
        p[2] = static_cast<uint8_t>((x * 13 + y * 7 + f * 31) & 255);
        p[3] = 255;
      }
    frames.push_back(std::move(rgba));
  }
  return frames;
}

const std::vector<std::vector<uint8_t>>& frames() {
  // Function-local static, so the frames are built on first use and shared by both passes of every
  // case.
  static const auto all = makeFrames();
  return all;
}

// Upload -> filter -> read-back, on the context queue.
struct PixPass {
  std::shared_ptr<pix::PixRawDataInput> input;
  std::shared_ptr<pix::PixRawDataOutput> output;
  Stage stage;
  size_t checksum = 0;

  PixPass(Stage s, pix::PixSize outputSize) : stage(std::move(s)) {
    const pix::PixSize size{kWidth, kHeight};
    // The input starts with frame 0, and each run replaces its bytes before processing.
    input = std::make_shared<pix::PixRawDataInput>(frames()[0].data(), size, GL_RGBA);
    output = std::make_shared<pix::PixRawDataOutput>(outputSize, false);
    input->addTarget(stage.input);
    stage.output->addTarget(output);
  }
  void run(const std::vector<uint8_t>& frame) {
    pix::dispatchSyncOnContextQueue([&] {
      input->updateDataFromBytes(frame.data(), {kWidth, kHeight});
      input->processData();
      // Byte 400 is the first channel of pixel 100 in the first row. It also fits the 256x3
      // histogram output.
      checksum += output->rawBytesForImage()[4 * 100];
    });
  }
};

struct AvPass {
  AVFilterGraph* graph = avfilter_graph_alloc();
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  AVFrame* in = av_frame_alloc();
  AVFrame* out = av_frame_alloc();
  size_t checksum = 0;

  explicit AvPass(const std::string& chain) {
    // libavfilter gets two threads for its filters.
    graph->nb_threads = 2;
    char args[160];
    // pix_fmt is passed as the enum's integer value.
    snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=1/30:pixel_aspect=1/1", kWidth, kHeight,
             AV_PIX_FMT_RGBA);
    avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr, graph);
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    // These names link the chain's unlabelled input to the buffer source and its unlabelled output
    // to the sink.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    // A chain that cannot be parsed or configured aborts, so a missing FFmpeg filter stops the run
    // instead of timing nothing.
    if (avfilter_graph_parse_ptr(graph, chain.c_str(), &inputs, &outputs, nullptr) < 0 ||
        avfilter_graph_config(graph, nullptr) < 0) {
      fprintf(stderr, "FFmpeg filter graph could not be built: %s\n", chain.c_str());
      abort();
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
  }
  ~AvPass() {
    av_frame_free(&in);
    av_frame_free(&out);
    avfilter_graph_free(&graph);
  }
  void run(const std::vector<uint8_t>& frame, int64_t pts) {
    av_frame_unref(in);
    in->format = AV_PIX_FMT_RGBA;
    in->width = kWidth;
    in->height = kHeight;
    in->pts = pts;
    in->data[0] = const_cast<uint8_t*>(frame.data());
    in->linesize[0] = kWidth * 4;
    // Wraps the frame's own memory with a no-op free and a read-only flag, so the bytes are not
    // copied here and filters cannot write into them.
    in->buf[0] = av_buffer_create(const_cast<uint8_t*>(frame.data()), 1, [](void*, uint8_t*) {}, nullptr,
                                  AV_BUFFER_FLAG_READONLY);
    // KEEP_REF gives the source its own reference and leaves in intact; the next run's unref
    // releases it.
    if (av_buffersrc_add_frame_flags(source, in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) abort();
    // Drains every frame the sink has ready; the call returns negative once none is left.
    while (av_buffersink_get_frame(sink, out) >= 0) {
      checksum += out->data[0][100];
      av_frame_unref(out);
    }
  }
};

}  // namespace

int runComparison(int argc, char** argv, const std::vector<Case>& cases) {
  vxbench::useHeadlessGl();
  // Arguments: an optional part of a case's name to run only those, then
  // the number of rounds.
  const std::string only = argc > 1 ? argv[1] : "";
  // Any count below 1, including non-numeric text that atoi reads as 0, becomes 1.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  printf("1280x720, frames per second, median of %d interleaved rounds of %d frames (ratio = ours / FFmpeg's):\n",
         rounds, kDistinctFrames);
  size_t sink = 0;
  for (const auto& c : cases) {
    // A case runs only if its name contains the given text; an empty filter runs every case.
    if (!only.empty() && c.name.find(only) == std::string::npos) continue;
    PixPass ours(c.make(), c.outputSize);
    std::unique_ptr<AvPass> theirs = c.ffmpeg.empty() ? nullptr : std::make_unique<AvPass>(c.ffmpeg);
    // Captured by reference, so FFmpeg's timestamps keep rising across warm-up and timed rounds.
    int64_t pts = 0;
    std::vector<vxbench::Contender> contenders = {
        {"Pix", [&](int frame) { ours.run(frames()[static_cast<size_t>(frame) % kDistinctFrames]); }}};
    if (theirs)
      contenders.push_back(
          {"FFmpeg", [&](int frame) { theirs->run(frames()[static_cast<size_t>(frame) % kDistinctFrames], pts++); }});
    // One round first, untimed: programs compile and storage is made.
    for (auto& contender : contenders)
      for (int i = 0; i < kDistinctFrames; ++i) contender.runFrame(i);
    // Timings come back in contender order: t[0] for Pix, t[1] for FFmpeg when present.
    const auto t = vxbench::timeInterleaved(contenders, rounds, kDistinctFrames);
    sink += ours.checksum + (theirs ? theirs->checksum : 0);
    // wallMs is per frame, so 4 ms gives 250 frames per second.
    const double pixFps = 1e3 / t[0].wallMs;
    if (!theirs) {
      printf("  %-18s Pix %7.1f  (no FFmpeg equivalent)\n", c.name.c_str(), pixFps);
      continue;
    }
    const double ffmpegFps = 1e3 / t[1].wallMs;
    printf("  %-18s Pix %7.1f  FFmpeg %7.1f  ratio %.2fx\n", c.name.c_str(), pixFps, ffmpegFps, pixFps / ffmpegFps);
    // The goal passes at half FFmpeg's speed or better: 8 ms against 4 ms gives exactly 0.5 and
    // passes.
    vxbench::printGoal("filter " + c.name + ", 720p, 2 threads", "libavfilter, 2 threads",
                       vxbench::speedFigure(t[1].wallMs, t[0].wallMs), ">= 0.5x its speed", pixFps / ffmpegFps >= 0.5,
                       vxbench::sidesText(t[0], t[1]));
  }
  // Exit code 1 when every checksum summed to zero, which also happens when the filter matched no
  // case.
  return sink == 0 ? 1 : 0;
}

}  // namespace filterbench

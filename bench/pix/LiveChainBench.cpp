// The live chain at 640x480 and 1280x720: NV12 frames -> YUV conversion ->
// sepia -> view read-back, against FFmpeg's CPU filter chain doing the same
// work on the same frames (conversion to RGBA plus colorchannelmixer with
// the sepia matrix) and against the floor: one textured copy pass of the
// frame size, waited for. The three are timed in interleaved rounds in one
// process, so machine load falls on all alike; wall and CPU time per frame.
//
// The program runs itself twice, with 2 and with 8 llvmpipe threads
// (LP_NUM_THREADS is read once per process), FFmpeg given the same number,
// and prints per size: our speed against FFmpeg's at 2 and at 8 threads, and
// our frame time in copy passes. Then the GL object census of the running
// chain (objects and texture storage made per frame).
//
//   bench_pix_live_chain                 both thread counts, summary
//   bench_pix_live_chain --threads N     one thread count
#include <GLES2/gl2.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/frame.h>
}

#include "BenchEnvironment.h"
#include "FFmpegFeed.h"
#include "Goals.h"
#include "InterleavedRounds.h"
#include "Nv12Frames.h"
#include "pix/PixContext.h"
#include "pix/PixPicture.h"
#include "pix/PixSepiaFilter.h"
#include "pix/PixVideoCamera.h"
#include "pix/PixView.h"
#include "platform/gl/GlObjectCensus.h"

namespace {

constexpr int kRounds = 7;
constexpr int kFramesPerRound = 20;

struct Size {
  int width, height;
};
const Size kSizes[] = {{640, 480}, {1280, 720}};

// The pipeline's chain: camera (conversion) -> sepia -> view.
struct PixChain {
  std::shared_ptr<pix::PixVideoCamera> camera = pix::PixVideoCamera::create();
  std::shared_ptr<pix::PixSepiaFilter> sepia = std::make_shared<pix::PixSepiaFilter>();
  std::shared_ptr<pix::PixView> view;
  size_t checksum = 0;

  explicit PixChain(Size size) {
    view = std::make_shared<pix::PixView>(pix::PixSize{float(size.width), float(size.height)});
    view->setPresentHandler([this](const pix::PixImage& frame) { checksum += frame.data()[frame.bytes().size() / 2]; });
    camera->addTarget(sepia);
    sepia->addTarget(view);
  }
  void run(const std::shared_ptr<plat::SampleBuffer>& frame) {
    pix::dispatchSyncOnContextQueue([&] { camera->processVideoSampleBuffer(frame); });
  }
};

// The floor: one pass-through pass of the frame size, waited for.
struct CopyPass {
  std::shared_ptr<pix::PixPicture> picture;
  std::shared_ptr<pix::PixFilter> copy = std::make_shared<pix::PixFilter>();

  explicit CopyPass(Size size) {
    picture = pix::PixPicture::create(std::make_shared<pix::PixImage>(size.width, size.height));
    picture->addTarget(copy);
    picture->processImage();
    pix::dispatchSyncOnContextQueue([] {});
  }
  void run(int frame) {
    pix::dispatchSyncOnContextQueue([&] {
      copy->newFrameReadyAtTime(plat::MediaTime::make(frame, 30), 0);
      glFinish();
    });
  }
};

// FFmpeg's chain: NV12 (full range) -> format=rgba -> colorchannelmixer (sepia).
struct FFmpegChain {
  AVFilterGraph* graph = avfilter_graph_alloc();
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  AVFrame* input = av_frame_alloc();
  AVFrame* output = av_frame_alloc();
  size_t checksum = 0;

  FFmpegChain(Size size, int threads) {
    graph->nb_threads = threads;
    avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in",
                                 vxbench::bufferSourceArguments(size.width, size.height, AV_PIX_FMT_NV12).c_str(),
                                 nullptr, graph);
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    vxbench::configureGraph(graph,
                            "format=rgba,colorchannelmixer=rr=0.3588:rg=0.7044:rb=0.1368:gr=0.2990:gg=0.5870:"
                            "gb=0.1140:br=0.2392:bg=0.4696:bb=0.0912",
                            outputs, inputs);
  }
  ~FFmpegChain() {
    av_frame_free(&input);
    av_frame_free(&output);
    avfilter_graph_free(&graph);
  }
  void run(const plat::PixelBuffer& frame, int64_t pts) {
    vxbench::sendNv12Frame(source, input, frame, pts);
    checksum += vxbench::drainSink(sink, output);
  }
};

void printCensus() {
  auto frames = vxbench::makeNv12Frames(1280, 720);
  PixChain chain({1280, 720});
  for (auto& frame : frames) chain.run(frame);
  plat::GlObjectCensus before, after;
  pix::dispatchSyncOnContextQueue([&] { before = plat::GlObjectCensus::take(); });
  for (int i = 0; i < 100; ++i) chain.run(frames[static_cast<size_t>(i) % frames.size()]);
  pix::dispatchSyncOnContextQueue([&] { after = plat::GlObjectCensus::take(); });
  bool folded = false;
  pix::dispatchSyncOnContextQueue([&] { folded = chain.sepia->foldedIntoSource(); });
  printf("GL objects before/after 100 frames: %d/%d; texture storage made meanwhile: %lu; sepia folded into the "
         "conversion: %s; view presents its input texture: %s\n",
         before.total(), after.total(), after.textureStorageAllocations - before.textureStorageAllocations,
         folded ? "yes" : "no", chain.view->presentsFromInputTexture() ? "yes" : "no");
}

// One thread count: prints a table and one RESULT line per size.
int measure(int threads) {
  vxbench::useHeadlessGl(threads);
  for (const Size size : kSizes) {
    auto frames = vxbench::makeNv12Frames(size.width, size.height);
    PixChain ours(size);
    FFmpegChain ffmpeg(size, threads);
    CopyPass copy(size);
    int64_t pts = 0;
    const size_t n = frames.size();
    std::vector<vxbench::Contender> contenders = {
        {"Pix chain", [&](int i) { ours.run(frames[static_cast<size_t>(i) % n]); }},
        {"FFmpeg chain", [&](int i) { ffmpeg.run(*frames[static_cast<size_t>(i) % n]->imageBuffer, pts++); }},
        {"one copy pass", [&](int i) { copy.run(i); }},
    };
    for (auto& c : contenders)  // warm up
      for (int i = 0; i < 8; ++i) c.runFrame(i);
    auto t = vxbench::timeInterleaved(contenders, kRounds, kFramesPerRound);
    printf("%dx%d, %d threads (median of %d interleaved rounds of %d frames):\n", size.width, size.height, threads,
           kRounds, kFramesPerRound);
    for (size_t c = 0; c < contenders.size(); ++c)
      printf("  %-14s %7.2f ms wall  %7.2f ms CPU per frame\n", contenders[c].name.c_str(), t[c].wallMs, t[c].cpuMs);
    printf("RESULT %d %d %d", size.width, size.height, threads);
    for (const auto& one : t) printf(" %.4f %.4f %.4f %.4f", one.wallMs, one.cpuMs, one.wallMinMs, one.wallMaxMs);
    printf("\n");
    if (ours.checksum + ffmpeg.checksum == 1) printf("\n");  // keeps the work observable
  }
  if (threads == 2) printCensus();
  fflush(stdout);
  return 0;
}

// The three sides' timings of one size and thread count, as a child
// process printed them: wall and CPU medians and the wall range.
struct Result {
  vxbench::Timing ours, ff, copy;
};

bool readResult(const char* line, int& width, int& threads, Result& r) {
  int height = 0;
  return sscanf(line, "RESULT %d %d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &width, &height, &threads,
                &r.ours.wallMs, &r.ours.cpuMs, &r.ours.wallMinMs, &r.ours.wallMaxMs, &r.ff.wallMs, &r.ff.cpuMs,
                &r.ff.wallMinMs, &r.ff.wallMaxMs, &r.copy.wallMs, &r.copy.cpuMs, &r.copy.wallMinMs,
                &r.copy.wallMaxMs) == 15;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = vxbench::threadsArgument(argc, argv, 0);
  if (threads > 0) return measure(threads);

  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return 1;
  std::map<std::pair<int, int>, Result> results;  // (width, threads)
  for (int count : {2, 8}) {
    const std::string command = std::string("'") + self + "' --threads " + std::to_string(count);
    FILE* child = popen(command.c_str(), "r");
    if (!child) return 1;
    char line[512];
    while (fgets(line, sizeof(line), child)) {
      Result r{};
      int width = 0, n = 0;
      if (readResult(line, width, n, r))
        results[{width, n}] = r;
      else
        fputs(line, stdout);
    }
    if (pclose(child) != 0) return 1;
    printf("\n");
  }
  printf("Speed against FFmpeg (its frame time / ours; CPU time in brackets), frame time in copy passes:\n");
  for (const Size size : kSizes) {
    auto two = results.find({size.width, 2}), eight = results.find({size.width, 8});
    if (two == results.end() || eight == results.end()) continue;
    const Result& a = two->second;
    const Result& b = eight->second;
    printf("  %dx%d: %.2fx at 2 threads (%.2fx CPU), %.2fx at 8 threads (%.2fx CPU), %.2f copy passes (%.2f at 8)\n",
           size.width, size.height, a.ff.wallMs / a.ours.wallMs, a.ff.cpuMs / a.ours.cpuMs,
           b.ff.wallMs / b.ours.wallMs, b.ff.cpuMs / b.ours.cpuMs, a.ours.wallMs / a.copy.wallMs,
           b.ours.wallMs / b.copy.wallMs);
  }
  auto two = results.find({1280, 2}), eight = results.find({1280, 8});
  if (two != results.end() && eight != results.end()) {
    const Result& a = two->second;
    const Result& b = eight->second;
    vxbench::printGoal("live chain 720p, 2 llvmpipe threads", "FFmpeg, 2 threads",
                       vxbench::speedFigure(a.ff.wallMs, a.ours.wallMs), ">= 0.8x its speed",
                       a.ff.wallMs / a.ours.wallMs >= 0.8, vxbench::sidesText(a.ours, a.ff));
    vxbench::printGoal("live chain 720p, 8 llvmpipe threads", "FFmpeg, 8 threads",
                       vxbench::speedFigure(b.ff.wallMs, b.ours.wallMs), ">= 1.2x its speed",
                       b.ff.wallMs / b.ours.wallMs >= 1.2, vxbench::sidesText(b.ours, b.ff));
    char passes[64];
    snprintf(passes, sizeof passes, "%.2f copy passes", a.ours.wallMs / a.copy.wallMs);
    vxbench::printGoal("live chain 720p, frame time, 2 threads", "one copy pass", passes, "<= 1.5 copy passes",
                       a.ours.wallMs / a.copy.wallMs <= 1.5, vxbench::sidesText(a.ours, a.copy));
  }
  return 0;
}

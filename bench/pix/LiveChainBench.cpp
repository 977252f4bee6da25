// The live chain at 640x480 and 1280x720: NV12 frames -> YUV conversion ->
// sepia -> view read-back, in frames per second, against FFmpeg's CPU filter
// chain doing the same work on the same frames (format conversion to RGBA
// plus colorchannelmixer with the sepia matrix, through libavfilter with two
// threads). Prints the ratio per size, and the number of live GL objects
// before and after 300 frames of the running chain.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "pix/PixContext.h"
#include "pix/PixSepiaFilter.h"
#include "pix/PixVideoCamera.h"
#include "pix/PixView.h"
#include "platform/gl/GlObjectCensus.h"
#include "platform/media/TestPatternFrameSource.h"
#include "RatioReporter.h"

namespace {

constexpr int kDistinctFrames = 8;

std::vector<std::shared_ptr<plat::SampleBuffer>> makeFrames(int width, int height) {
  plat::TestPatternFrameSource source;
  std::vector<std::shared_ptr<plat::SampleBuffer>> frames;
  for (int i = 0; i < kDistinctFrames; ++i) {
    auto sample = std::make_shared<plat::SampleBuffer>();
    sample->imageBuffer = source.nextFrame(plat::kPixelFormat420YpCbCr8BiPlanarFullRange, width, height);
    sample->presentationTime = plat::MediaTime::make(i, 30);
    frames.push_back(sample);
  }
  return frames;
}

// The pipeline's chain: camera (conversion) -> sepia -> view.
struct PixChain {
  std::shared_ptr<pix::PixVideoCamera> camera = pix::PixVideoCamera::create();
  std::shared_ptr<pix::PixSepiaFilter> sepia = std::make_shared<pix::PixSepiaFilter>();
  std::shared_ptr<pix::PixView> view;
  size_t checksum = 0;

  PixChain(int width, int height) {
    view = std::make_shared<pix::PixView>(pix::PixSize{static_cast<float>(width), static_cast<float>(height)});
    view->setPresentHandler([this](const pix::PixImage& frame) { checksum += frame.data()[frame.bytes().size() / 2]; });
    camera->addTarget(sepia);
    sepia->addTarget(view);
  }
  void run(const std::shared_ptr<plat::SampleBuffer>& frame) {
    pix::dispatchSyncOnContextQueue([&] { camera->processVideoSampleBuffer(frame); });
  }
};

// FFmpeg's chain: buffer source (NV12, full range) -> format=rgba ->
// colorchannelmixer (sepia) -> buffer sink.
struct FFmpegChain {
  AVFilterGraph* graph = nullptr;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  AVFrame* input = av_frame_alloc();
  AVFrame* output = av_frame_alloc();
  size_t checksum = 0;

  FFmpegChain(int width, int height) {
    graph = avfilter_graph_alloc();
    graph->nb_threads = 2;
    char args[256];
    snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=1/30:pixel_aspect=1/1", width, height,
             AV_PIX_FMT_NV12);
    avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr, graph);
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    const char* chain =
        "format=rgba,colorchannelmixer=rr=0.3588:rg=0.7044:rb=0.1368:gr=0.2990:gg=0.5870:gb=0.1140:"
        "br=0.2392:bg=0.4696:bb=0.0912";
    if (avfilter_graph_parse_ptr(graph, chain, &inputs, &outputs, nullptr) < 0 ||
        avfilter_graph_config(graph, nullptr) < 0) {
      fprintf(stderr, "FFmpeg filter graph could not be built\n");
      abort();
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
  }
  ~FFmpegChain() {
    av_frame_free(&input);
    av_frame_free(&output);
    avfilter_graph_free(&graph);
  }
  void run(const plat::PixelBuffer& frame, int64_t pts) {
    av_frame_unref(input);
    input->format = AV_PIX_FMT_NV12;
    input->width = frame.width();
    input->height = frame.height();
    input->color_range = AVCOL_RANGE_JPEG;
    input->colorspace = AVCOL_SPC_BT709;
    input->pts = pts;
    // Wrap the frame's planes without copying (the buffer outlives the pass).
    input->data[0] = const_cast<uint8_t*>(frame.baseAddressOfPlane(0));
    input->data[1] = const_cast<uint8_t*>(frame.baseAddressOfPlane(1));
    input->linesize[0] = static_cast<int>(frame.bytesPerRowOfPlane(0));
    input->linesize[1] = static_cast<int>(frame.bytesPerRowOfPlane(1));
    input->buf[0] = av_buffer_create(const_cast<uint8_t*>(frame.baseAddressOfPlane(0)), 1,
                                     [](void*, uint8_t*) {}, nullptr, AV_BUFFER_FLAG_READONLY);
    if (av_buffersrc_add_frame_flags(source, input, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) abort();
    while (av_buffersink_get_frame(sink, output) >= 0) {
      checksum += output->data[0][output->linesize[0] * (output->height / 2)];
      av_frame_unref(output);
    }
  }
};

struct Size {
  int width, height;
};
const Size kSizes[] = {{640, 480}, {1280, 720}};

void BM_PixLiveChain(benchmark::State& state) {
  const Size size = kSizes[state.range(0)];
  auto frames = makeFrames(size.width, size.height);
  PixChain chain(size.width, size.height);
  for (int i = 0; i < kDistinctFrames; ++i) chain.run(frames[static_cast<size_t>(i)]);  // warm up
  size_t n = 0;
  for (auto _ : state) chain.run(frames[n++ % kDistinctFrames]);
  benchmark::DoNotOptimize(chain.checksum);
  state.SetItemsProcessed(static_cast<int64_t>(n));
  state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}

void BM_FFmpegChain(benchmark::State& state) {
  const Size size = kSizes[state.range(0)];
  auto frames = makeFrames(size.width, size.height);
  FFmpegChain chain(size.width, size.height);
  int64_t pts = 0;
  for (int i = 0; i < kDistinctFrames; ++i) chain.run(*frames[static_cast<size_t>(i)]->imageBuffer, pts++);
  size_t n = 0;
  for (auto _ : state) chain.run(*frames[n++ % kDistinctFrames]->imageBuffer, pts++);
  benchmark::DoNotOptimize(chain.checksum);
  state.SetItemsProcessed(static_cast<int64_t>(n));
  state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}

BENCHMARK(BM_PixLiveChain)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FFmpegChain)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void printCensus() {
  auto frames = makeFrames(1280, 720);
  PixChain chain(1280, 720);
  for (int i = 0; i < kDistinctFrames; ++i) chain.run(frames[static_cast<size_t>(i)]);
  plat::GlObjectCensus before, after;
  pix::dispatchSyncOnContextQueue([&] { before = plat::GlObjectCensus::take(); });
  for (int i = 0; i < 300; ++i) chain.run(frames[static_cast<size_t>(i % kDistinctFrames)]);
  pix::dispatchSyncOnContextQueue([&] { after = plat::GlObjectCensus::take(); });
  printf("GL objects before 300 frames: %d (textures %d, framebuffers %d, renderbuffers %d, programs %d)\n",
         before.total(), before.textures, before.framebuffers, before.renderbuffers, before.programs);
  printf("GL objects after 300 frames:  %d (textures %d, framebuffers %d, renderbuffers %d, programs %d)\n",
         after.total(), after.textures, after.framebuffers, after.renderbuffers, after.programs);
  printf("GL objects made per frame while running: %s\n", before.total() == after.total() ? "none" : "SOME");
}

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "2", 0);
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("EGL_PLATFORM", "surfaceless", 0);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\n");
  for (int i = 0; i < 2; ++i) {
    const std::string suffix = "/" + std::to_string(i) + "/min_time:2.000/real_time";
    double ours = reporter.fps["BM_PixLiveChain" + suffix];
    double theirs = reporter.fps["BM_FFmpegChain" + suffix];
    if (ours > 0 && theirs > 0)
      printf("%dx%d: Pix %.1f fps, FFmpeg %.1f fps, ratio %.2fx (goal at 1280x720: 1.5x)\n", kSizes[i].width,
             kSizes[i].height, ours, theirs, ours / theirs);
  }
  printCensus();
  benchmark::Shutdown();
  return 0;
}

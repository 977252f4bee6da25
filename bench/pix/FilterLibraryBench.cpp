// Filters of the library at 1280x720 against FFmpeg's libavfilter doing the
// same job on the same RGBA frames in the same run: Gaussian blur (sigma 2
// and 8: gblur), box blur (radius 4: boxblur), 3x3 median (median), 3x3
// convolution (convolution), colour lookup (lookup image against lut3d with
// the same 64-level cube) and histogram (histogram). Each pass is upload ->
// filter -> read-back on our side and buffer source -> filters -> buffer sink
// on FFmpeg's, with llvmpipe and libavfilter on two threads each. Prints the
// ratio of frames per second per filter.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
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
#include "RatioReporter.h"
#include "lookupgen/Looks.h"
#include "pix/PixContext.h"
#include "pix/PixImage.h"
#include "pix/PixPicture.h"
#include "pix/PixRawDataInput.h"
#include "pix/PixRawDataOutput.h"
#include "pix/filters/Pix3x3ConvolutionFilter.h"
#include "pix/filters/PixBoxBlurFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixHistogramFilter.h"
#include "pix/filters/PixLookupFilter.h"
#include "pix/filters/PixMedianFilter.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kDistinctFrames = 4;

std::vector<std::vector<uint8_t>> makeFrames() {
  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < kDistinctFrames; ++f) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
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
  static const auto all = makeFrames();
  return all;
}

const lookupgen::LookupImage& lookImage() {
  static const auto image = lookupgen::findLook("autumn")->image();
  return image;
}

// The same look as a 64-level cube file for lut3d (red fastest).
std::string cubeFile() {
  static std::string path;
  if (!path.empty()) return path;
  path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/vexlo_bench_autumn.cube";
  FILE* f = fopen(path.c_str(), "w");
  fprintf(f, "LUT_3D_SIZE 64\n");
  for (int b = 0; b < 64; ++b)
    for (int g = 0; g < 64; ++g)
      for (int r = 0; r < 64; ++r) {
        const auto t = lookImage().texel((b % 8) * 64 + r, (b / 8) * 64 + g);
        fprintf(f, "%f %f %f\n", t[0], t[1], t[2]);
      }
  fclose(f);
  return path;
}

// Upload -> filter -> read-back, on the context queue.
struct PixPass {
  std::shared_ptr<pix::PixRawDataInput> input;
  std::shared_ptr<pix::PixRawDataOutput> output;
  std::shared_ptr<pix::PixFilter> filter;
  std::shared_ptr<pix::PixPicture> table;
  size_t checksum = 0;

  PixPass(std::shared_ptr<pix::PixFilter> f, pix::PixSize outputSize) : filter(std::move(f)) {
    const pix::PixSize size{kWidth, kHeight};
    input = std::make_shared<pix::PixRawDataInput>(frames()[0].data(), size, GL_RGBA);
    output = std::make_shared<pix::PixRawDataOutput>(outputSize, false);
    input->addTarget(filter);
    filter->addTarget(output);
  }
  void run(const std::vector<uint8_t>& frame) {
    pix::dispatchSyncOnContextQueue([&] {
      input->updateDataFromBytes(frame.data(), {kWidth, kHeight});
      input->processData();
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
    graph->nb_threads = 2;
    char args[160];
    snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=1/30:pixel_aspect=1/1", kWidth, kHeight,
             AV_PIX_FMT_RGBA);
    avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr, graph);
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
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
    in->buf[0] = av_buffer_create(const_cast<uint8_t*>(frame.data()), 1, [](void*, uint8_t*) {}, nullptr,
                                  AV_BUFFER_FLAG_READONLY);
    if (av_buffersrc_add_frame_flags(source, in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) abort();
    while (av_buffersink_get_frame(sink, out) >= 0) {
      checksum += out->data[0][100];
      av_frame_unref(out);
    }
  }
};

struct Case {
  std::string name;
  std::function<std::shared_ptr<pix::PixFilter>()> make;
  pix::PixSize outputSize;
  std::string ffmpeg;
};

std::vector<Case> cases() {
  const pix::PixSize full{kWidth, kHeight};
  return {
      {"gaussian_sigma2", [] { return std::make_shared<pix::PixGaussianBlurFilter>(); }, full,
       "gblur=sigma=2,format=rgba"},
      {"gaussian_sigma8",
       [] {
         auto f = std::make_shared<pix::PixGaussianBlurFilter>();
         f->setBlurRadiusInPixels(8);
         return f;
       },
       full, "gblur=sigma=8,format=rgba"},
      {"box_radius4", [] { return std::make_shared<pix::PixBoxBlurFilter>(); }, full,
       "boxblur=luma_radius=4:luma_power=1:chroma_radius=4:chroma_power=1:alpha_radius=4:alpha_power=1,format=rgba"},
      {"median_3x3", [] { return std::make_shared<pix::PixMedianFilter>(); }, full, "median=radius=1,format=rgba"},
      {"convolution_3x3",
       [] {
         auto f = std::make_shared<pix::Pix3x3ConvolutionFilter>();
         f->setConvolutionKernel({{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}});
         return f;
       },
       full,
       "convolution=0m='0 -1 0 -1 5 -1 0 -1 0':1m='0 -1 0 -1 5 -1 0 -1 0':2m='0 -1 0 -1 5 -1 0 -1 0':"
       "3m='0 0 0 0 1 0 0 0 0',format=rgba"},
      {"lookup", [] { return std::make_shared<pix::PixLookupFilter>(); }, full,
       "lut3d=file=" + cubeFile() + ",format=rgba"},
      {"histogram", [] { return std::make_shared<pix::PixHistogramFilter>(pix::PixHistogramRGB); }, {256, 3},
       "histogram,format=rgba"},
  };
}

void registerAll() {
  for (const auto& c : cases()) {
    benchmark::RegisterBenchmark(("Pix/" + c.name).c_str(), [c](benchmark::State& state) {
      PixPass pass(c.make(), c.outputSize);
      if (c.name == "lookup") {
        auto image = std::make_shared<pix::PixImage>(512, 512);
        std::copy(lookImage().rgba().begin(), lookImage().rgba().end(), image->data());
        pass.table = pix::PixPicture::create(image);
        pass.table->addTarget(pass.filter, 1);
        pass.table->processImage();
      }
      for (int i = 0; i < kDistinctFrames; ++i) pass.run(frames()[static_cast<size_t>(i)]);
      size_t n = 0;
      for (auto _ : state) pass.run(frames()[n++ % kDistinctFrames]);
      benchmark::DoNotOptimize(pass.checksum);
      state.SetItemsProcessed(static_cast<int64_t>(n));
    })->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
    benchmark::RegisterBenchmark(("FFmpeg/" + c.name).c_str(), [c](benchmark::State& state) {
      AvPass pass(c.ffmpeg);
      int64_t pts = 0;
      for (int i = 0; i < kDistinctFrames; ++i) pass.run(frames()[static_cast<size_t>(i)], pts++);
      size_t n = 0;
      for (auto _ : state) pass.run(frames()[n++ % kDistinctFrames], pts++);
      benchmark::DoNotOptimize(pass.checksum);
      state.SetItemsProcessed(static_cast<int64_t>(n));
    })->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  vxbench::useHeadlessGl();
  benchmark::Initialize(&argc, argv);
  registerAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\n1280x720, frames per second (ratio = ours / FFmpeg's):\n");
  for (const auto& c : cases()) {
    const std::string suffix = "/min_time:2.000/real_time";
    const double ours = reporter.fps["Pix/" + c.name + suffix], theirs = reporter.fps["FFmpeg/" + c.name + suffix];
    if (ours > 0 && theirs > 0)
      printf("  %-16s Pix %7.1f  FFmpeg %7.1f  ratio %.2fx\n", c.name.c_str(), ours, theirs, ours / theirs);
  }
  benchmark::Shutdown();
  return 0;
}

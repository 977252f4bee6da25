// The camera chain at 1280x720: NV12 frames -> scene group with three bitmap
// layers -> a lookup look -> view read-back, against FFmpeg doing the same
// work on the same frames in the same run (format conversion to RGBA, three
// overlays of the same layers, lut3d with the same lookup), and against the
// floor: the same frames through one pass-through filter to the view. The
// three are timed in interleaved rounds so machine load falls on all alike.
// Then the GL object census of the running chain (a frame makes no GL
// objects and no texture storage), and the face detector alone on 720p
// frames (it runs beside the chain).
//
//   bench_camera_chain [threads]    llvmpipe and FFmpeg threads (default 2)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "BenchEnvironment.h"
#include "FFmpegFeed.h"
#include "Goals.h"
#include "InterleavedRounds.h"
#include "Nv12Frames.h"
#include "camera/filters/VXFilterLookup.h"
#include "camera/filters/VXFilterNormal.h"
#include "camera/filters/VXFilterSceneGroup.h"
#include "lookupgen/Looks.h"
#include "pix/PixContext.h"
#include "pix/PixImage.h"
#include "pix/PixPicture.h"
#include "pix/PixVideoCamera.h"
#include "pix/PixView.h"
#include "platform/gfx/Image.h"
#include "platform/gl/GlObjectCensus.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/TestPatternFrameSource.h"
#include "platform/media/face/DlibFaceDetector.h"
#include "pose/VXPoseParserLayer.h"

namespace {

// Every chain works on frames of this size, and the layer boxes are turned into pixels against it.
constexpr int kWidth = 1280, kHeight = 720;
// The timed contenders cycle through these frames with `i % kDistinctFrames`, and the warm-up
// sends each one through every chain once.
constexpr int kDistinctFrames = 8;
constexpr int kFramesPerRound = 30;
// Each round runs kFramesPerRound frames per contender. With an odd number of rounds, median()
// below picks a true middle value.
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

// Three layers: boxes in frame fractions and straight-alpha pictures of
// their pixel size (a soft disc of colour).
struct Layer {
  plat::Rect box;
  int x, y, width, height;
  std::vector<uint8_t> rgba;
};

// Turns each fractional box into a pixel rectangle by truncating, and paints a soft disc into a
// picture of exactly that size. Box 0 lands at about (64, 72) and measures about 384 x 360. Both
// chains place the layers at these same coordinates.
std::vector<Layer> makeLayers() {
  const plat::Rect boxes[3] = {{0.05, 0.1, 0.3, 0.5}, {0.4, 0.2, 0.25, 0.4}, {0.7, 0.5, 0.25, 0.45}};
  const uint8_t colours[3][3] = {{230, 60, 40}, {40, 200, 90}, {60, 80, 230}};
  std::vector<Layer> layers;
  for (int i = 0; i < 3; ++i) {
    Layer l;
    l.box = boxes[i];
    l.x = static_cast<int>(boxes[i].x() * kWidth);
    l.y = static_cast<int>(boxes[i].y() * kHeight);
    l.width = static_cast<int>(boxes[i].width() * kWidth);
    l.height = static_cast<int>(boxes[i].height() * kHeight);
    l.rgba.resize(static_cast<size_t>(l.width) * l.height * 4);
    for (int y = 0; y < l.height; ++y)
      for (int x = 0; x < l.width; ++x) {
        // dx and dy are the pixel centre's offset from the picture centre, in units of the
        // picture's width and height, so each lies in (-0.5, 0.5).
        const double dx = (x + 0.5) / l.width - 0.5, dy = (y + 0.5) / l.height - 0.5;
        // Alpha is 255 at the centre and falls to 0 at a normalised radius of 1/2.2, about 0.45.
        // Edge midpoints (r = 0.5) and corners (r ≈ 0.71) are therefore fully transparent. The
        // colour stays constant, so the picture has straight alpha, not premultiplied.
        const double a = std::clamp(1.0 - 2.2 * std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
        uint8_t* p = &l.rgba[(static_cast<size_t>(y) * l.width + x) * 4];
        p[0] = colours[i][0], p[1] = colours[i][1], p[2] = colours[i][2];
        p[3] = static_cast<uint8_t>(a * 255);
      }
    layers.push_back(std::move(l));
  }
  return layers;
}

// The Pix lookup picture and the .cube file for lut3d both read this one look, so both chains
// apply the same colour table.
const lookupgen::Look& look() { return *lookupgen::findLook("fantasy"); }

// The pipeline's chain: camera (conversion) -> scene group -> lookup -> view.
struct PixChain {
  std::shared_ptr<pix::PixVideoCamera> camera = pix::PixVideoCamera::create();
  std::shared_ptr<camera::VXFilterSceneGroup> scene;
  std::shared_ptr<pix::PixFilter> colour;
  std::shared_ptr<pix::PixPicture> lookup;
  std::shared_ptr<pix::PixView> view;
  // Adds one byte of every presented frame, so the read-back result is used.
  size_t checksum = 0;

  // `floor`: one pass-through filter in place of the scene and the look.
  PixChain(const std::vector<Layer>& layers, bool floor) {
    view = std::make_shared<pix::PixView>(pix::PixSize{kWidth, kHeight});
    // The handler captures `this`, so a PixChain must stay where it was built. main keeps each one
    // as a local for that reason.
    view->setPresentHandler([this](const pix::PixImage& frame) { checksum += frame.data()[frame.bytes().size() / 2]; });
    // In the floor chain, scene and lookup stay null and only colour (a VXFilterNormal) sits
    // between camera and view.
    if (floor) {
      colour = std::make_shared<camera::VXFilterNormal>();
      camera->addTarget(colour);
      colour->addTarget(view);
      return;
    }
    scene = std::make_shared<camera::VXFilterSceneGroup>(true);
    camera::VXFilterSceneGroup::Layers poseLayers;
    for (const Layer& l : layers) {
      auto layer = std::make_shared<pose::VXPoseParserLayer>();
      layer->setTexture(plat::Image::fromRGBA(l.rgba.data(), l.width, l.height));
      layer->setBbox(l.box);
      poseLayers.push_back(layer);
    }
    scene->setBitmapLayers(&poseLayers);
    // The last argument is height over width, 720/1280 = 0.5625.
    scene->setBitmapCenter({0.5f, 0.5f}, 1, 1, 0, float(kHeight) / kWidth);
    colour = std::make_shared<camera::VXFilterLookup>();
    // A 512 x 512 RGBA picture is filled with the look's bytes and attached to input 1 of the
    // lookup filter.
    auto image = std::make_shared<pix::PixImage>(512, 512);
    image->bytes() = look().image().rgba();
    lookup = pix::PixPicture::create(image);
    lookup->addTarget(colour, 1);
    // Wired as the live filter view wires a lookup look: the scene group
    // ends with it.
    scene->setLook(std::static_pointer_cast<camera::VXFilterLookup>(colour));
    camera->addTarget(scene);
    scene->addTarget(view);
  }
  // The frame is processed by a synchronous dispatch to the context queue, so a timed call waits
  // for that work.
  void run(const std::shared_ptr<plat::SampleBuffer>& frame) {
    pix::dispatchSyncOnContextQueue([&] { camera->processVideoSampleBuffer(frame); });
  }
};

// The lookup as a 64-point 3-D table for lut3d.
std::string writeCube() {
  // The process id in the name keeps simultaneous runs from sharing a file. main deletes the file
  // once timing is done.
  const std::string path = "/tmp/vexlo_camera_chain_" + std::to_string(getpid()) + ".cube";
  std::ofstream out(path);
  out << "LUT_3D_SIZE 64\n";
  const auto image = look().image();
  char line[64];
  // In the .cube layout red varies fastest, then green, then blue, giving 64^3 lines.
  for (int b = 0; b < 64; ++b)
    for (int g = 0; g < 64; ++g)
      for (int r = 0; r < 64; ++r) {
        // The 512 x 512 look is an 8 x 8 grid of 64 x 64 tiles, one per blue step. Red runs across
        // a tile and green down it. For example, b = 10 is tile column 2, row 1, so r = 5, g = 7
        // reads texel (133, 71).
        auto t = image.texel((b % 8) * 64 + r, (b / 8) * 64 + g);
        snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", t[0], t[1], t[2]);
        out << line;
      }
  return path;
}

// FFmpeg's chain: NV12 source -> rgba -> overlay x3 (straight alpha) -> lut3d -> sink.
struct FFmpegChain {
  // The graph and the two reusable frames are allocated here and freed in the destructor.
  AVFilterGraph* graph = avfilter_graph_alloc();
  AVFilterContext* source = nullptr;
  AVFilterContext* layerSources[3] = {};
  AVFilterContext* sink = nullptr;
  AVFrame* input = av_frame_alloc();
  AVFrame* output = av_frame_alloc();
  std::vector<AVFrame*> layerFrames;
  size_t checksum = 0;

  FFmpegChain(const std::vector<Layer>& layers, const std::string& cube, int threads) {
    // The thread count is set before the graph is configured, so the FFmpeg side gets the same
    // thread count as llvmpipe.
    graph->nb_threads = threads;
    avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in",
                                 vxbench::bufferSourceArguments(kWidth, kHeight, AV_PIX_FMT_NV12).c_str(), nullptr,
                                 graph);
    for (int i = 0; i < 3; ++i) {
      // The names l0, l1 and l2 must match the labels in `names` and in the filter string below.
      const char layerName[] = {'l', static_cast<char>('0' + i), '\0'};
      avfilter_graph_create_filter(
          &layerSources[i], avfilter_get_by_name("buffer"), layerName,
          vxbench::bufferSourceArguments(layers[i].width, layers[i].height, AV_PIX_FMT_RGBA).c_str(), nullptr, graph);
      AVFrame* f = av_frame_alloc();
      f->format = AV_PIX_FMT_RGBA;
      f->width = layers[i].width;
      f->height = layers[i].height;
      // av_frame_get_buffer may pad each line, so rows are copied one at a time from the tightly
      // packed layer bytes (width * 4 per row).
      av_frame_get_buffer(f, 0);
      for (int y = 0; y < f->height; ++y)
        memcpy(f->data[0] + y * f->linesize[0], &layers[i].rgba[static_cast<size_t>(y) * f->width * 4], f->width * 4);
      layerFrames.push_back(f);
    }
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
    AVFilterInOut* outputs = nullptr;
    AVFilterInOut* inputs = avfilter_inout_alloc();
    const char* names[4] = {"in", "l0", "l1", "l2"};
    AVFilterContext* contexts[4] = {source, layerSources[0], layerSources[1], layerSources[2]};
    // Each entry is prepended, so walking from 3 down to 0 leaves the list in the order in, l0,
    // l1, l2.
    for (int i = 3; i >= 0; --i) {
      AVFilterInOut* o = avfilter_inout_alloc();
      o->name = av_strdup(names[i]);
      o->filter_ctx = contexts[i];
      o->next = outputs;
      outputs = o;
    }
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    char chain[1024];
    // Each overlay blends in RGB at its layer's truncated pixel position. lut3d then applies the
    // cube with trilinear interpolation, and the result is converted back to rgba for the sink.
    snprintf(chain, sizeof(chain),
             "[in]format=rgba[b];[b][l0]overlay=%d:%d:format=rgb[o0];[o0][l1]overlay=%d:%d:format=rgb[o1];"
             "[o1][l2]overlay=%d:%d:format=rgb[o2];[o2]lut3d=file=%s:interp=trilinear,format=rgba[out]",
             layers[0].x, layers[0].y, layers[1].x, layers[1].y, layers[2].x, layers[2].y, cube.c_str());
    vxbench::configureGraph(graph, chain, outputs, inputs);
  }
  ~FFmpegChain() {
    for (AVFrame* f : layerFrames) av_frame_free(&f);
    av_frame_free(&input);
    av_frame_free(&output);
    avfilter_graph_free(&graph);
  }
  void run(const plat::PixelBuffer& frame, int64_t pts) {
    for (int i = 0; i < 3; ++i) {
      // Every base frame gets a fresh push of all three layers, stamped with the same pts.
      layerFrames[i]->pts = pts;
      // With AV_BUFFERSRC_FLAG_KEEP_REF the source takes its own reference, so layerFrames stays
      // owned here and can be pushed again on the next call.
      if (av_buffersrc_add_frame_flags(layerSources[i], layerFrames[i], AV_BUFFERSRC_FLAG_KEEP_REF) < 0) abort();
    }
    vxbench::sendNv12Frame(source, input, frame, pts);
    checksum += vxbench::drainSink(sink, output);
  }
};

// Takes a copy and returns the element at size/2: the middle of an odd count, or the upper of the
// two middles for an even count. The vector must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times five calls of the detector on one generated 720p frame and prints their median. If the
// detector cannot be created, it prints the error and skips the timing.
void timeFaceDetector() {
  auto detector = plat::DlibFaceDetector::create();
  if (!detector) {
    printf("face detector: %s\n", detector.error().localizedDescription().c_str());
    return;
  }
  plat::TestPatternFrameSource source;
  auto pattern = source.nextFrame(plat::kPixelFormat420YpCbCr8BiPlanarFullRange, kWidth, kHeight);
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    auto faces = (*detector)->featuresInImage(*pattern, plat::FaceImageOrientation::Right);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    (void)faces;
  }
  // The landmark model runs only on faces found, a millisecond each; the
  // search over the frame is the cost.
  printf("face detector, 1280x720 portrait frame: %.1f ms per frame (median of %zu, one worker thread)\n", median(ms),
         ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  // The thread count comes from the last argument and is at least 1. For example, "4" gives 4,
  // while "0" or a non-number gives 1.
  const int threads = argc > 1 ? std::max(1, atoi(argv[argc - 1])) : 2;
  vxbench::useHeadlessGl(threads);

  auto frames = vxbench::makeNv12Frames(kWidth, kHeight, kDistinctFrames);
  auto layers = makeLayers();
  const std::string cube = writeCube();
  PixChain pixChain(layers, false);
  PixChain floorChain(layers, true);
  FFmpegChain ffmpeg(layers, cube, threads);
  // One pts counter runs through the warm-up and every timed FFmpeg frame, so the timestamps only
  // ever increase.
  int64_t pts = 0;
  for (int i = 0; i < kDistinctFrames; ++i) {  // warm up
    pixChain.run(frames[i]);
    floorChain.run(frames[i]);
    ffmpeg.run(*frames[i]->imageBuffer, pts++);
  }
  // The order fixes the indices used below: t[0] is Pix, t[1] is FFmpeg and t[2] is the floor.
  const std::vector<vxbench::Contender> contenders = {
      {"Pix (NV12 -> 3 layers -> lookup -> view)", [&](int i) { pixChain.run(frames[i % kDistinctFrames]); }},
      {"FFmpeg (rgba, 3 overlays, lut3d)", [&](int i) { ffmpeg.run(*frames[i % kDistinctFrames]->imageBuffer, pts++); }},
      {"floor (NV12 -> one copy pass -> view)", [&](int i) { floorChain.run(frames[i % kDistinctFrames]); }},
  };
  const auto t = vxbench::timeInterleaved(contenders, kRounds, kFramesPerRound);
  std::remove(cube.c_str());
  printf("camera chain 1280x720, %d threads, %d interleaved rounds of %d frames (medians per frame):\n", threads,
         kRounds, kFramesPerRound);
  for (size_t c = 0; c < contenders.size(); ++c)
    printf("  %-40s %7.2f ms wall  %7.2f ms CPU\n", contenders[c].name.c_str(), t[c].wallMs, t[c].cpuMs);
  // The speed ratio is FFmpeg time over Pix time, so a value above 1 means Pix is faster. For
  // example, 12 ms against 8 ms gives 1.50x.
  printf("  ratio Pix / FFmpeg (speed): %.2fx; Pix / floor (time): %.2f\n", t[1].wallMs / t[0].wallMs,
         t[0].wallMs / t[2].wallMs);
  const std::string at = ", " + std::to_string(threads) + " threads";
  // The wall-time goals are judged only at 2 threads; at any other count they are reported as met.
  // The CPU goal below is judged at every thread count.
  vxbench::printGoal("camera chain 720p" + at, "FFmpeg overlay x3 + lut3d" + at,
                     vxbench::speedFigure(t[1].wallMs, t[0].wallMs), threads == 2 ? ">= 1.0x its speed" : "(report)",
                     threads != 2 || t[1].wallMs / t[0].wallMs >= 1.0, vxbench::sidesText(t[0], t[1]));
  char cpu[64], floors[64];
  snprintf(cpu, sizeof cpu, "%.2fx its CPU per frame", t[0].cpuMs / t[1].cpuMs);
  vxbench::printGoal("camera chain 720p, CPU" + at, "FFmpeg overlay x3 + lut3d" + at, cpu, "<= 1.5x its CPU",
                     t[0].cpuMs / t[1].cpuMs <= 1.5, vxbench::sidesText(t[0], t[1], vxbench::TimeKind::Cpu));
  snprintf(floors, sizeof floors, "%.2f floors", t[0].wallMs / t[2].wallMs);
  vxbench::printGoal("camera chain 720p, frame time" + at, "NV12 -> one copy pass -> view", floors,
                     threads == 2 ? "<= 2 floors" : "(report)", threads != 2 || t[0].wallMs / t[2].wallMs <= 2.0,
                     vxbench::sidesText(t[0], t[2]));
  plat::GlObjectCensus before, after;
  // Both censuses are taken on the context queue. The 100 frames between them should leave the
  // total unchanged and make no texture storage.
  pix::dispatchSyncOnContextQueue([&] { before = plat::GlObjectCensus::take(); });
  for (int i = 0; i < 100; ++i) pixChain.run(frames[i % kDistinctFrames]);
  pix::dispatchSyncOnContextQueue([&] { after = plat::GlObjectCensus::take(); });
  printf("GL objects before/after 100 frames of the chain: %d/%d; texture storage made meanwhile: %lu\n",
         before.total(), after.total(), after.textureStorageAllocations - before.textureStorageAllocations);
  timeFaceDetector();
  // `& 0` makes the exit status always 0, but the checksums are still read, so the work feeding
  // them is used.
  return static_cast<int>((pixChain.checksum + ffmpeg.checksum + floorChain.checksum) & 0);
}

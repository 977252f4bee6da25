// Opening and rasterising a pose (ours) against minizip + librsvg (peers).
//
// Ours: VXPoseParser reads the password-protected archive into memory
// (decrypting, inflating and checking every entry), decodes the three
// bitmap layers, draws the SVG layer with the small path renderer and
// composes everything into a 640 x 854 pixel picture. Peers: minizip
// inflates the same entries from an unencrypted copy of the archive (the
// Debian minizip cannot decrypt) and librsvg renders the same SVG into a
// 640 x 854 Cairo surface. The peers do less work than we do.

#include <benchmark/benchmark.h>
#include <librsvg/rsvg.h>
#include <minizip/unzip.h>
#include <stdlib.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "pose/PosePassword.h"
#include "pose/VXPoseParser.h"
#include "posegen/Fixtures.h"
#include "posegen/PoseBuilder.h"

namespace {

constexpr int kWidth = 640, kHeight = 854, kCommands = 2000;

struct Inputs {
  std::string dir, archive, plainArchive, svg;
  Inputs() {
    char tmpl[] = "/tmp/bench_pose-XXXXXX";
    dir = mkdtemp(tmpl);
    setenv("VEXLO_HOME", dir.c_str(), 1);  // settings and temporary folders stay here
    archive = dir + "/bench.pgp";
    plainArchive = dir + "/bench-plain.zip";
    if (!posegen::writeBenchmarkArchive(archive, pose::posePassword(), kCommands)) std::abort();
    // The same entries without a password for minizip.
    pose::ZipBundle zip;
    if (!zip.UnzipOpenFile(archive, pose::posePassword())) std::abort();
    auto entries = zip.UnzipFileToArray();
    zip.UnzipCloseFile();
    if (!entries) std::abort();
    std::vector<posegen::ArchiveEntry> plain;
    for (auto& e : *entries) {
      if (e.name == "outline.svg") svg = e.data;
      plain.push_back({e.name, e.data});
    }
    if (!posegen::writeArchive(plainArchive, plain, "")) std::abort();
  }
  ~Inputs() { plat::removeTree(dir); }
};

Inputs& inputs() {
  static Inputs in;
  return in;
}

void BM_Ours_OpenAndRasterise(benchmark::State& s) {
  const Inputs& in = inputs();
  for (auto _ : s) {
    pose::VXPoseParser parser;
    if (parser.parseFileToData(in.archive) != pose::VXPoseParser::kConfigParsed) s.SkipWithError("parse failed");
    auto picture = parser.getThumbnail({kWidth / 2.0, kHeight / 2.0}, plat::Color::clear());
    if (!picture || picture->width() != kWidth) s.SkipWithError("no picture");
    benchmark::DoNotOptimize(picture);
  }
}

void BM_Peers_MinizipAndLibrsvg(benchmark::State& s) {
  const Inputs& in = inputs();
  for (auto _ : s) {
    // minizip: every entry into memory.
    unzFile uf = unzOpen64(in.plainArchive.c_str());
    size_t total = 0;
    std::vector<char> buf;
    for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
      unz_file_info64 fi;
      unzGetCurrentFileInfo64(uf, &fi, nullptr, 0, nullptr, 0, nullptr, 0);
      buf.resize(fi.uncompressed_size);
      unzOpenCurrentFile(uf);
      total += static_cast<size_t>(unzReadCurrentFile(uf, buf.data(), static_cast<unsigned>(buf.size())));
      unzCloseCurrentFile(uf);
    }
    unzClose(uf);
    benchmark::DoNotOptimize(total);
    // librsvg: the SVG at 640 x 854.
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(in.svg.data()), in.svg.size(),
                                                   nullptr);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(kWidth), double(kHeight)};
    rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
  }
}

BENCHMARK(BM_Ours_OpenAndRasterise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peers_MinizipAndLibrsvg)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) {
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
        cpuTimes[r.benchmark_name()] = r.GetAdjustedCPUTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times, cpuTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.times.find("BM_Ours_OpenAndRasterise");
  auto peers = reporter.times.find("BM_Peers_MinizipAndLibrsvg");
  if (ours != reporter.times.end() && peers != reporter.times.end() && peers->second > 0) {
    const std::string o = ours->first, p = peers->first;
    std::printf("ratio pose open+rasterise / (minizip + librsvg): %.2fx wall, %.2fx cpu (goal <= 1.0x)\n",
                ours->second / peers->second, reporter.cpuTimes[o] / reporter.cpuTimes[p]);
  }
  benchmark::Shutdown();
  return 0;
}

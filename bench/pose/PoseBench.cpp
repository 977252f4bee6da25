// Opening and rasterising a pose (ours) against minizip + librsvg (peers).
//
// Ours: VXPoseParser reads the password-protected archive into memory
// (decrypting, inflating and checking every entry), decodes the three
// bitmap layers, draws the SVG layer with the small path renderer and
// composes everything into a 640 x 854 pixel picture. Peers: minizip
// inflates the same entries from an unencrypted copy of the archive (the
// Debian minizip cannot decrypt) and librsvg renders the same SVG into a
// 640 x 854 Cairo surface. The peers do less work than we do.

#include <librsvg/rsvg.h>
#include <minizip/unzip.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Goals.h"
#include "InterleavedRounds.h"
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

// Ours: open the archive and compose the pose's picture.
void runOurs(const Inputs& in, size_t& sink) {
  pose::VXPoseParser parser;
  if (parser.parseFileToData(in.archive) != pose::VXPoseParser::kConfigParsed) std::abort();
  auto picture = parser.getThumbnail({kWidth / 2.0, kHeight / 2.0}, plat::Color::clear());
  if (!picture || picture->width() != kWidth) std::abort();
  sink += static_cast<size_t>(picture->width());
}

// Peers: minizip reads every entry into memory, librsvg renders the SVG at
// 640 x 854.
void runPeers(const Inputs& in, size_t& sink) {
  unzFile uf = unzOpen64(in.plainArchive.c_str());
  std::vector<char> buf;
  for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
    unz_file_info64 fi;
    unzGetCurrentFileInfo64(uf, &fi, nullptr, 0, nullptr, 0, nullptr, 0);
    buf.resize(fi.uncompressed_size);
    unzOpenCurrentFile(uf);
    sink += static_cast<size_t>(unzReadCurrentFile(uf, buf.data(), static_cast<unsigned>(buf.size())));
    unzCloseCurrentFile(uf);
  }
  unzClose(uf);
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(in.svg.data()), in.svg.size(), nullptr);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, double(kWidth), double(kHeight)};
  rsvg_handle_render_document(handle, cr, &viewport, nullptr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  const Inputs& in = inputs();
  size_t sink = 0;
  const std::vector<vxbench::Contender> contenders = {
      {"ours (open + rasterise)", [&](int) { runOurs(in, sink); }},
      {"minizip + librsvg", [&](int) { runPeers(in, sink); }},
  };
  const auto t = vxbench::timeInterleaved(contenders, rounds, 3);
  std::printf("pose archive, %d x %d, median of %d interleaved rounds of 3:\n", kWidth, kHeight, rounds);
  for (size_t c = 0; c < contenders.size(); ++c)
    std::printf("  %-26s %7.2f ms wall [%.2f-%.2f]  %7.2f ms CPU  %5.0f page faults\n", contenders[c].name.c_str(),
                t[c].wallMs, t[c].wallMinMs, t[c].wallMaxMs, t[c].cpuMs, t[c].pageFaults);
  const double ratio = t[0].wallMs / t[1].wallMs;
  vxbench::printGoal("pose archive open + rasterise", "minizip + librsvg", vxbench::timeFigure(t[0].wallMs, t[1].wallMs),
                     "<= 0.8x its time", ratio <= 0.8, vxbench::sidesText(t[0], t[1]));
  return sink == 0 ? 1 : 0;
}

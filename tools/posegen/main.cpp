// posegen: writes pose archives with the pose password (the setting
// "PoseArchivePassword").
//
//   posegen fixtures <folder>          every test fixture archive
//   posegen unsupport <file.pgp>       the built-in notice archive
//   posegen outline <file.pgp> <svg>   a format 1.0 archive of one outline
//   posegen pack <file.pgp> <folder>   every file below <folder> as entries
//                                      (pose.cfg and the files it names)
//   posegen bench <file.pgp> [n]       the benchmark pose (n path commands)

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/store/AtomicFile.h"
#include "posegen/Fixtures.h"
#include "posegen/PoseBuilder.h"
#include "pose/PosePassword.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: posegen fixtures <folder> | unsupport <file.pgp> | outline <file.pgp> <svg> |\n"
               "               pack <file.pgp> <folder> | bench <file.pgp> [commands]\n");
  return 2;
}

int pack(const std::string& out, const std::string& folder) {
  std::vector<posegen::ArchiveEntry> entries;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    auto bytes = plat::readFile(it->path().string());
    if (!bytes) {
      std::fprintf(stderr, "posegen: cannot read %s\n", it->path().c_str());
      return 1;
    }
    entries.push_back({std::filesystem::relative(it->path(), folder).generic_string(), *bytes});
  }
  // pose.cfg first, the rest by name: the same archive for the same folder.
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) {
    return (a.name != "pose.cfg") < (b.name != "pose.cfg") || ((a.name == "pose.cfg") == (b.name == "pose.cfg") && a.name < b.name);
  });
  return posegen::writeArchive(out, entries, pose::posePassword()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string cmd = argv[1], target = argv[2];
  if (cmd == "fixtures") {
    auto names = posegen::writeFixtures(target, pose::posePassword());
    for (auto& n : names) std::printf("%s\n", n.c_str());
    return names.empty() ? 1 : 0;
  }
  if (cmd == "unsupport") return posegen::writeUnsupportArchive(target, pose::posePassword()) ? 0 : 1;
  if (cmd == "outline" && argc == 4) {
    auto svg = plat::readFile(argv[3]);
    return svg && posegen::writeOutlineArchive(target, *svg, pose::posePassword()) ? 0 : 1;
  }
  if (cmd == "pack" && argc == 4) return pack(target, argv[3]);
  if (cmd == "bench") return posegen::writeBenchmarkArchive(target, pose::posePassword(), argc > 3 ? std::atoi(argv[3]) : 2000) ? 0 : 1;
  return usage();
}

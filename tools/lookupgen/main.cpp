// lookupgen: writes lookup images (512 x 512 PNG, 8 x 8 tiles of 64 x 64).
//
//   lookupgen <folder>                      every look as lookup_<name>.png
//   lookupgen <folder> <look>=<file> ...    the named looks under the given
//                                           file names (PNG data whatever
//                                           the extension)

#include <cstdio>
#include <filesystem>
#include <string>

#include "lookupgen/Looks.h"
#include "platform/store/AtomicFile.h"

namespace {

bool write(const std::filesystem::path& folder, const lookupgen::Look& look, const std::string& file) {
  if (auto written = plat::writeFileAtomically((folder / file).string(), look.image().encodePNG()); !written.ok()) {
    std::fprintf(stderr, "lookupgen: cannot write %s\n", (folder / file).c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lookupgen <folder> [<look>=<file> ...]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (argc == 2) {
    for (const auto& look : lookupgen::looks()) {
      if (!write(folder, look, "lookup_" + look.name + ".png")) return 1;
    }
    return 0;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    const auto* look = eq == std::string::npos ? nullptr : lookupgen::findLook(arg.substr(0, eq));
    const std::string file = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
    if (!look || file.empty() || file.find('/') != std::string::npos) {
      std::fprintf(stderr, "lookupgen: bad argument %s\n", arg.c_str());
      return 2;
    }
    if (!write(folder, *look, file)) return 1;
  }
  return 0;
}

// curvegen: writes the sample ACV files (<name>.acv) into a folder, and with
// --hostile the malformed ones too.
//
//   curvegen <folder> [--hostile]

#include <cstdio>
#include <filesystem>
#include <string>

#include "curvegen/AcvBuilder.h"
#include "platform/store/AtomicFile.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: curvegen <folder> [--hostile]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  auto files = curvegen::sampleFiles();
  if (argc > 2 && std::string(argv[2]) == "--hostile") {
    for (auto& f : curvegen::hostileFiles()) files.push_back(f);
  }
  for (const auto& f : files) {
    if (!plat::writeFileAtomically((folder / (f.name + ".acv")).string(), f.bytes).ok()) {
      std::fprintf(stderr, "curvegen: cannot write %s.acv\n", f.name.c_str());
      return 1;
    }
  }
  return 0;
}

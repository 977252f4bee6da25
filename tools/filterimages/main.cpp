// filterimages: writes the camera filters' images into a bundle folder in
// their blanked stored form.
//
//   filterimages <folder>

#include <cstdio>
#include <filesystem>

#include "filterimages/FilterImages.h"
#include "platform/gfx/BundleImageForm.h"
#include "platform/store/AtomicFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: filterimages <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const auto& image : filterimages::filterImages()) {
    auto stored = plat::blankBundleImage(image.png(), plat::BundleImageFormat::PNG);
    const std::string path = (folder / image.fileName).string();
    if (!stored || !plat::writeFileAtomically(path, *stored).ok()) {
      std::fprintf(stderr, "filterimages: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

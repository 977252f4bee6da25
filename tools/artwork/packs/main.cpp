// packart: writes the built-in pose packs and the picker's card images into
// the bundle folder, and prints the bundle's "Pack" records.
//
//   packart <resources folder>

#include <cstdio>

#include "PackArtwork.h"
#include "platform/store/PropertyList.h"
#include "pose/PosePassword.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: packart <resources folder>\n");
    return 2;
  }
  auto records = packart::writeBuiltInPacks(argv[1], pose::posePassword());
  if (records.empty() || !packart::writePickerImages(argv[1])) {
    std::fprintf(stderr, "packart: writing failed\n");
    return 1;
  }
  std::printf("%s", plat::writePropertyList(plat::Value(records)).c_str());
  return 0;
}

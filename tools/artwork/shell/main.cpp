// Draws the shell's bundle artwork and sounds into a folder.
// usage: vx_shell_artwork <output folder> <music wav path>
#include <cstdio>

#include "CameraPictures.h"
#include "FocusFramePicture.h"
#include "SharePictures.h"
#include "ShellPictures.h"
#include "ShellSounds.h"
#include "platform/store/AtomicFile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output folder> <music wav path>\n", argv[0]);
    return 2;
  }
  if (!plat::makeDirectories(argv[1])) {
    std::fprintf(stderr, "artwork: cannot make %s\n", argv[1]);
    return 1;
  }
  bool ok = artwork::drawShellPictures(argv[1]);
  ok = artwork::drawFocusFrame(argv[1]) && ok;
  ok = artwork::drawCameraPictures(argv[1]) && ok;
  ok = artwork::drawSharePictures(argv[1]) && ok;
  ok = artwork::writeShellSounds(argv[1], argv[2]) && ok;
  return ok ? 0 : 1;
}

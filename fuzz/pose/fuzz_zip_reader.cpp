// The zip reader on arbitrary archive bytes: into memory, one entry, and
// into a private folder that is emptied after each input and removed when
// the run ends.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QuietLog.h"
#include "platform/store/Paths.h"
#include "pose/ZipBundle.h"

namespace {

std::string gDir;

// libFuzzer ends a run that reached its time or run limit with exit(), so
// the private folder goes then; a crash keeps it beside the crash input.
void removePrivateFolder() {
  if (!gDir.empty()) plat::removeTree(gDir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceLog();
  char tmpl[] = "/tmp/fuzz_zip_reader-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) {
    std::perror("fuzz_zip_reader: mkdtemp");
    std::exit(1);
  }
  gDir = dir;
  std::atexit(removePrivateFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string archive = gDir + "/in.zip", out = gDir + "/out";
  // A plain write: no need to sync what the next input overwrites.
  FILE* f = std::fopen(archive.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (const char* password : {"", "fuzz"}) {
    pose::ZipBundle zip;
    zip.setMaxEntrySize(1 << 20);
    if (!zip.UnzipOpenFile(archive, std::string(password))) continue;
    (void)zip.UnzipFileToArray();
    (void)zip.UnzipFileToData();
    (void)zip.UnzipFileTo(out, true);
    zip.UnzipCloseFile();
    plat::removeTree(out);
  }
  return 0;
}

// desktopentry: writes the desktop entry of an installed program.
//
//   desktopentry <template> <Info.plist> <program> <output> [<Dropbox app key>]
//
// <program> is the installed program's full path, as the desktop will run
// it; the key, when given and not empty, adds its "db-<key>" scheme.

#include <cstdio>
#include <string>

#include "desktopentry/DesktopEntry.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/PropertyList.h"

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: desktopentry <template> <Info.plist> <program> <output> [<Dropbox app key>]\n");
    return 2;
  }
  const auto entryTemplate = plat::readFile(argv[1]);
  if (!entryTemplate) {
    std::fprintf(stderr, "desktopentry: cannot read %s\n", argv[1]);
    return 1;
  }
  const auto info = plat::readPropertyListFile(argv[2]);
  if (!info) {
    std::fprintf(stderr, "desktopentry: %s: %s\n", argv[2], info.error().localizedDescription().c_str());
    return 1;
  }
  const auto entry = desktopentry::DesktopEntry::fill(*entryTemplate, *info, argv[3], argc == 6 ? argv[5] : "");
  if (!entry) {
    std::fprintf(stderr, "desktopentry: %s\n", entry.error().localizedDescription().c_str());
    return 1;
  }
  // Every user's desktop reads it.
  if (auto written = plat::writeFileAtomically(argv[4], *entry, 0644); !written.ok()) {
    std::fprintf(stderr, "desktopentry: cannot write %s: %s\n", argv[4], written.error().localizedDescription().c_str());
    return 1;
  }
  return 0;
}

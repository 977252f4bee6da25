// The program's entry.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/Value.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "platform/store/Settings.h"

namespace {

void printUsage() {
  std::printf(
      "usage: vexlo [--version] [--help]\n"
      "\n"
      "Vexlo, the pose-guide camera.\n"
      "\n"
      "Environment:\n"
      "  VEXLO_HOME       data root (defaults, secrets, caches, analytics)\n"
      "  VEXLO_RESOURCES  the application bundle folder\n");
}

void printVersion() {
  auto& bundle = plat::Bundle::main();
  auto& paths = plat::Paths::shared();
  std::printf("%s %s (%s)\n", bundle.objectForInfoDictionaryKey("CFBundleDisplayName").asString().c_str(),
              bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString().c_str(),
              bundle.objectForInfoDictionaryKey("CFBundleVersion").asString().c_str());
  std::printf("resources: %s\n", bundle.resourcePath().c_str());
  std::printf("data root: %s\n", paths.root().c_str());
  std::printf("defaults:  %s\n", paths.defaultsFile().c_str());
  std::printf("secrets:   %s\n", paths.secretsFile().c_str());
  std::printf("settings:  %s (defaults in %s/Settings.strings)\n", paths.settingsFile().c_str(),
              bundle.resourcePath().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      printUsage();
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      printVersion();
      return 0;
    }
    std::fprintf(stderr, "vexlo: unknown option %s\n", argv[i]);
    printUsage();
    return 2;
  }
  printVersion();
  return 0;
}

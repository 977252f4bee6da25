#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramRun.h"
#include "platform/gfx/Image.h"
#include "support/TestEnvironment.h"

namespace {

// The program installed into `prefix` from this build tree.
e2e::ProgramRun installInto(const vxtest::TempDir& dir, const std::string& prefix) {
  return e2e::runIn(dir.path(), {VX_CMAKE_COMMAND, "--install", VX_BINARY_DIR, "--prefix", prefix}, {});
}

// Each file of the build tree with its size and modification time, less
// what else writes there while tests run (ctest's records in Testing/, the
// pictures tests keep in screenshots/, the shuffled runs' logs) and the
// list of installed files that CMake itself keeps there.
using FileStamps = std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;
FileStamps buildTreeFiles() {
  namespace fs = std::filesystem;
  FileStamps files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(VX_BINARY_DIR, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string relative = fs::path(it->path()).lexically_relative(VX_BINARY_DIR).string();
    if (it.depth() == 0 && it->is_directory() && (relative == "Testing" || relative == "screenshots" || relative == "shuffled")) {
      it.disable_recursion_pending();
      continue;
    }
    if (relative == "install_manifest.txt" || !it->is_regular_file()) continue;
    files[relative] = {it->file_size(), it->last_write_time()};
  }
  return files;
}

// The files added, changed or gone between two looks.
std::string changedFiles(const FileStamps& before, const FileStamps& after) {
  std::string out;
  for (const auto& [name, stamp] : after)
    if (auto was = before.find(name); was == before.end() || was->second != stamp) out += " " + name;
  for (const auto& [name, stamp] : before)
    if (!after.count(name)) out += " " + name + " (gone)";
  return out;
}

// Nothing points the program at a bundle or a display: it must find its
// resources from where it was installed.
std::vector<std::string> bareEnvironment(const vxtest::TempDir& home) {
  return {"DISPLAY", "WAYLAND_DISPLAY", "VEXLO_RESOURCES", "VEXLO_ALBUM", "VEXLO_AUDIO=off",
          "VEXLO_HOME=" + home.file("data"), "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9",
          "LSAN_OPTIONS=print_suppressions=0"};
}

// The home screen's photo buttons, in pixels of the 2x screenshot.
std::string homeButtons(const plat::Image& shot) {
  std::string out;
  for (int y = 492; y < 772; ++y)
    for (int x = 86; x < 556; ++x) {
      const plat::RGBA8 p = shot.pixelAt(x, y);
      out += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
    }
  return out;
}

// The prefix holds characters the desktop entry format reserves. The build
// tree is only read: it may be read-only, and installs from it must not
// share a file.
TEST(Install, InstalledProgramRunsFromAnyFolderOnItsOwnBundle) {
  vxtest::TempDir dir, elsewhere, built;
  const std::string prefix = dir.file("pre fix$x%y");
  const FileStamps beforeInstall = buildTreeFiles();
  const auto install = installInto(dir, prefix);
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  EXPECT_EQ(changedFiles(beforeInstall, buildTreeFiles()), "") << "installing wrote into the build tree";

  for (const char* file : {"bin/vexlo", "share/vexlo/resources/Info.plist", "share/vexlo/resources/home_octopus@2x.png",
                           "share/applications/vexlo.desktop", "share/icons/hicolor/128x128/apps/vexlo.png"})
    EXPECT_TRUE(std::ifstream(prefix + "/" + file).good()) << file;
  // The desktop entry registers the program's own URL schemes (the sign-in
  // callbacks), and GLib launches the installed program from it with a URL
  // as its one argument: one of another scheme, which the program refuses
  // on its stderr, so nothing is left running.
  const std::string entryPath = prefix + "/share/applications/vexlo.desktop";
  std::ifstream entry(entryPath);
  std::string mimeTypes;
  for (std::string line; std::getline(entry, line);)
    if (line.rfind("MimeType=", 0) == 0) mimeTypes = line.substr(9);
  EXPECT_EQ(mimeTypes, "x-scheme-handler/tumblr;x-scheme-handler/vivoruvi;");
  const std::string url = "https://example.com/a b?c=%41";
  const auto launched = e2e::runIn(elsewhere.path(), {"/usr/bin/env", "gio", "launch", entryPath, url},
                                   bareEnvironment(elsewhere));
  ASSERT_EQ(launched.status, 0) << "GLib refused the entry: " << launched.err;
  std::string refusal;
  for (int i = 0; i < 500 && refusal.find(url) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream err(elsewhere.file(".run-stderr"));
    refusal.assign(std::istreambuf_iterator<char>(err), {});
  }
  EXPECT_NE(refusal.find("vexlo: "), std::string::npos) << refusal;
  EXPECT_NE(refusal.find(url), std::string::npos) << "the installed program did not get the URL: " << refusal;
  auto icon = plat::Image::load(prefix + "/share/icons/hicolor/128x128/apps/vexlo.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ((*icon)->width(), 128);
  EXPECT_EQ((*icon)->height(), 128);

  const auto version = e2e::runIn(elsewhere.path(), {prefix + "/bin/vexlo", "--version"}, bareEnvironment(elsewhere));
  ASSERT_EQ(version.status, 0) << version.err;
  EXPECT_NE(version.out.find("resources: " + prefix + "/share/vexlo/resources\n"), std::string::npos) << version.out;

  const auto installed =
      e2e::runIn(elsewhere.path(), {prefix + "/bin/vexlo", "--headless", "--output", "shots"}, bareEnvironment(elsewhere));
  ASSERT_EQ(installed.status, 0) << installed.err;
  const auto fromBuild = e2e::runIn(built.path(), {VX_VEXLO_PATH, "--headless", "--output", "shots"},
                                    bareEnvironment(built));
  ASSERT_EQ(fromBuild.status, 0) << fromBuild.err;
  auto shot = plat::Image::load(elsewhere.file("shots/home.png"));
  auto reference = plat::Image::load(built.file("shots/home.png"));
  ASSERT_TRUE(shot);
  ASSERT_TRUE(reference);
  ASSERT_EQ((*shot)->width(), 640);
  ASSERT_EQ((*shot)->height(), 1136);
  EXPECT_TRUE(homeButtons(**shot) == homeButtons(**reference)) << "the installed program draws another home screen";
}

}  // namespace

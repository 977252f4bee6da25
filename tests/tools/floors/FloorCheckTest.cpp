// The floor check run on small planted trees: each case writes one file with
// one include and expects the check to pass or to name the file and line.
// A start of the checker costs seconds on a slow interpreter, so a table of
// cases is planted side by side in one tree and checked in one start.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using Outcome = vxtest::ShellRun;

// A hang guard well inside CTest's limit, so a stuck checker fails the case
// and the planted tree is still removed.
Outcome runCheck(const fs::path& srcRoot) {
  const std::string command =
      "timeout -k 5 60 " + std::string(VX_SOURCE_DIR) + "/tools/floors/check '" + srcRoot.string() + "' 2>&1";
  return vxtest::runShell(command);
}

// The checker's lines about one planted file (its path, then ":").
std::string linesAbout(const Outcome& out, const fs::path& file) {
  const std::string prefix = file.string() + ":";
  std::istringstream in(out.output);
  std::string line, found;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) found += line + "\n";
  return found;
}

struct PlantedTree {
  fs::path root;
  PlantedTree() {
    removeTreesOfEndedRuns();
    root = fs::temp_directory_path() / ("floors-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~PlantedTree() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  PlantedTree(const PlantedTree&) = delete;
  PlantedTree& operator=(const PlantedTree&) = delete;
  void write(const std::string& file, const std::string& include) {
    writeLine(file, "#include \"" + include + "\"");
  }
  // A file whose third line is `line`.
  void writeLine(const std::string& file, const std::string& line) {
    const fs::path p = root / file;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#pragma once\n// planted\n" << line << "\n";
  }
  // A run killed from outside (CTest's time limit) leaves its tree behind;
  // the next run removes the trees of processes that are gone.
  static void removeTreesOfEndedRuns() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("floors-", 0) != 0) continue;
      const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + 7));
      if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
  }
};

struct Case {
  const char* file;
  const char* include;
  bool passes;
  const char* why;  // a word the report must hold when it fails
};

const Case kCases[] = {
    {"kit/A.h", "platform/core/RunLoop.h", true, ""},
    {"app/A.cpp", "camera/B.h", true, ""},
    {"camera/A.cpp", "picker/B.h", true, ""},
    {"picker/A.cpp", "share/B.h", true, ""},
    {"pose/svg/A.cpp", "pose/svg/detail/B.h", true, ""},
    {"pose/svg/A.cpp", "pose/B.h", true, ""},
    {"platform/core/A.h", "pix/PixContext.h", false, "climbs"},
    {"pix/A.cpp", "net/B.h", false, "floor 2"},
    {"pose/A.cpp", "kit/VXCommonClass.h", false, "climbs"},
    {"kit/A.cpp", "app/VXAppDelegate.h", false, "climbs"},
    {"store/A.cpp", "picker/B.h", false, "wrong way"},
    {"share/A.cpp", "camera/B.h", false, "wrong way"},
    {"platform/ui/A.cpp", "platform/gfx/detail/B.h", false, "detail"},
    {"pose/A.cpp", "pose/svg/detail/B.h", false, "detail"},
    // The client libraries inside share/ and the share screens over them.
    {"share/A.cpp", "share/tumblr/B.h", true, ""},
    {"share/A.cpp", "share/flickr/B.h", true, ""},
    {"share/tumblr/A.cpp", "share/httpop/B.h", true, ""},
    {"share/dropbox/A.cpp", "share/oauth/B.h", true, ""},
    {"share/tumblr/A.cpp", "platform/net/UrlConnection.h", true, ""},
    {"share/httpop/A.cpp", "share/tumblr/B.h", false, "climbs"},
    {"share/oauth/A.cpp", "share/dropbox/B.h", false, "climbs"},
    {"share/flickr/A.cpp", "share/oauth/B.h", false, "another client"},
    {"share/dropbox/A.cpp", "share/httpop/B.h", false, "another client"},
    {"share/tumblr/A.cpp", "share/flickr/B.h", false, "another client"},
    {"share/httpop/A.cpp", "share/VXShareProgressView.h", false, "share's screens"},
    {"share/flickr/A.cpp", "share/SharingService.h", false, "share's screens"},
    {"share/tumblr/detail/A.cpp", "share/httpop/B.h", true, ""},
    {"share/tumblr/A.cpp", "share/httpop/detail/B.h", false, "detail"},
    // The store's catalogue library under the store screens.
    {"store/A.cpp", "store/catalog/VXStoreInstance.h", true, ""},
    {"store/catalog/A.cpp", "store/catalog/VXStoreObject.h", true, ""},
    {"store/catalog/A.cpp", "kit/RatePrompt.h", true, ""},
    {"store/catalog/A.cpp", "store/VXStoreHomeScreen.h", false, "store screen header"},
    {"store/catalog/A.h", "store/detail/StoreScreens.h", false, "store screen header"},
    // The camera's GPU filters under the camera screens.
    {"camera/filters/A.cpp", "camera/filters/detail/B.h", true, ""},
    {"camera/filters/A.cpp", "camera/detail/BundlePicture.h", true, ""},
    {"camera/filters/A.cpp", "camera/UIImageGPU.h", true, ""},
    {"camera/library/A.cpp", "camera/detail/CameraText.h", true, ""},
    {"camera/filters/A.cpp", "camera/VXiOS7CameraController.h", false, "camera screen header"},
    {"camera/filters/A.h", "camera/library/VXImageButton.h", false, "camera screen header"},
    {"picker/A.cpp", "camera/detail/CameraText.h", false, "detail"},
};

// Each case's file gets a name of its own ("kit/A.h" becomes "kit/A3.h"), so
// the cases sit side by side in one tree.
std::string plantedName(const std::string& file, size_t index) {
  const size_t dot = file.rfind('.');
  return file.substr(0, dot) + std::to_string(index) + file.substr(dot);
}

}  // namespace

TEST(FloorCheck, PlantedIncludesPassOrAreNamed) {
  PlantedTree tree;
  for (size_t i = 0; i < std::size(kCases); ++i) tree.write(plantedName(kCases[i].file, i), kCases[i].include);
  const Outcome out = runCheck(tree.root);
  EXPECT_EQ(out.status, 1) << out.output;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(std::string(c.file) + " includes " + c.include);
    const std::string about = linesAbout(out, tree.root / plantedName(c.file, i));
    if (c.passes) {
      EXPECT_EQ(about, "");
    } else {
      EXPECT_NE(about.find(":3: "), std::string::npos) << out.output;
      EXPECT_NE(about.find(c.why), std::string::npos) << about;
    }
  }
}

// Only the screen router and the platform's UI ask a navigation stack for
// its top screen.
TEST(FloorCheck, TopScreenIsAskedOnlyThroughTheRouter) {
  struct Line {
    const char* file;
    const char* line;
    bool passes;
  };
  const Line lines[] = {
      {"camera/A.cpp", "auto* top = kit::VXCommonClass::topViewController();", false},
      {"store/A.cpp", "if (auto* p = dynamic_cast<P*>(nav->topViewController ())) p->go();", false},
      {"app/VXAppDelegate.cpp", "return nav->topViewController();", false},
      {"kit/VXScreenRouter.cpp", "return router->topViewController();", true},
      {"app/VXAppScreenRouter.cpp", "return nav->topViewController();", true},
      {"platform/ui/NavigationController.cpp", "ViewController* NavigationController::topViewController() {", true},
      {"store/B.cpp", "auto* top = kit::VXScreenRouter::topScreen();  // was topViewController()", true},
  };
  PlantedTree tree;
  for (const Line& l : lines) tree.writeLine(l.file, l.line);
  const Outcome out = runCheck(tree.root);
  EXPECT_EQ(out.status, 1) << out.output;
  for (const Line& l : lines) {
    SCOPED_TRACE(std::string(l.file) + ": " + l.line);
    const std::string about = linesAbout(out, tree.root / l.file);
    if (l.passes) {
      EXPECT_EQ(about, "");
    } else {
      EXPECT_NE(about.find(":3: "), std::string::npos) << out.output;
      EXPECT_NE(about.find("screen router"), std::string::npos) << about;
    }
  }
}

TEST(FloorCheck, AFolderOnNoFloorIsReported) {
  PlantedTree tree;
  tree.write("widgets/A.h", "platform/core/RunLoop.h");
  const Outcome out = runCheck(tree.root);
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.output.find("on no floor"), std::string::npos) << out.output;
}

TEST(FloorCheck, AFolderUnderShareWithoutAPlaceIsReported) {
  PlantedTree tree;
  tree.write("share/mastodon/A.h", "platform/core/RunLoop.h");
  const Outcome out = runCheck(tree.root);
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.output.find("share/mastodon/ is on no floor"), std::string::npos) << out.output;
}

TEST(FloorCheck, TheHouseItselfPasses) {
  const Outcome out = runCheck(fs::path(VX_SOURCE_DIR) / "src");
  EXPECT_EQ(out.status, 0) << out.output;
}

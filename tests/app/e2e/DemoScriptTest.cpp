#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "support/TestEnvironment.h"

extern char** environ;

namespace {

// Runs `argv` with the environment changed as given ("NAME=value" sets,
// "NAME" alone removes); returns the exit status.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& c : envChanges)
      if (c.substr(0, c.find('=')) == name) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& c : envChanges)
    if (c.find('=') != std::string::npos) env.push_back(c);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Plays `script` headless on a fresh data root below `home`; screenshots go to `out`.
int playHeadless(const vxtest::TempDir& home, const std::string& script, const std::string& out) {
  return run({VX_VEXLO_PATH, "--headless", "--script", script, "--output", out},
             {"VEXLO_HOME=" + home.path(), "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources", "DISPLAY",
              "WAYLAND_DISPLAY"});
}

TEST(DemoScript, WritesAScreenshotPerStepEachDifferentFromTheLast) {
  vxtest::TempDir home;
  const std::string out = home.file("shots");
  ASSERT_EQ(playHeadless(home, std::string(VX_SOURCE_DIR) + "/scripts/demo.script", out), 0);

  const char* names[] = {"01-home", "02-settings", "03-watermark-off", "04-sound-off",
                         "05-about", "06-settings", "07-home"};
  std::vector<std::string> pixels;
  for (const char* name : names) {
    auto image = plat::Image::load(out + "/" + name + ".png");
    ASSERT_TRUE(image) << name;
    EXPECT_EQ((*image)->width(), 640) << name;
    EXPECT_EQ((*image)->height(), 1136) << name;
    pixels.push_back((*image)->rgbaBytes());
  }
  for (size_t i = 1; i < pixels.size(); ++i) EXPECT_NE(pixels[i], pixels[i - 1]) << names[i] << " equals " << names[i - 1];
  // Home and settings are different screens; settings and about too.
  EXPECT_NE(pixels[0], pixels[1]);
  EXPECT_NE(pixels[1], pixels[4]);
}

TEST(DemoScript, TheSameTiltScriptGivesTheSameScreenshots) {
  // The mascot's eyes follow the tilt; on the script's clock each run sees
  // every sample at the same moment.
  vxtest::TempDir scripts;
  const std::string script = scripts.file("tilt.script");
  std::ofstream(script) << "wait 1.0\ntilt 0.8 -0.5 -0.3\nwait 0.25\nscreenshot t1\n"
                           "tilt -0.7 0.6 -0.4\nwait 0.05\nscreenshot t2\ntilt 0.2 0.9 -0.1\nwait 0.4\n"
                           "screenshot t3\n";
  std::vector<std::string> runs[2];
  for (auto& shots : runs) {
    vxtest::TempDir home;
    ASSERT_EQ(playHeadless(home, script, home.file("shots")), 0);
    for (const char* name : {"t1", "t2", "t3"}) {
      auto image = plat::Image::load(home.file("shots") + "/" + name + ".png");
      ASSERT_TRUE(image) << name;
      shots.push_back((*image)->rgbaBytes());
    }
  }
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(runs[0][i] == runs[1][i]) << "screenshot t" << i + 1 << " differs";
  EXPECT_NE(runs[0][0], runs[0][2]) << "the tilt moves the eyes";
}

}  // namespace

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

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

TEST(DemoScript, WritesAScreenshotPerStepEachDifferentFromTheLast) {
  vxtest::TempDir home;
  const std::string out = home.file("shots");
  int status = run({VX_VEXLO_PATH, "--headless", "--script", std::string(VX_SOURCE_DIR) + "/scripts/demo.script",
                    "--output", out},
                   {"VEXLO_HOME=" + home.path(), "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources",
                    "DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_EQ(status, 0);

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

}  // namespace

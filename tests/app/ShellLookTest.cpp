#include <gtest/gtest.h>

#include <cstdlib>

#include "BuiltBundle.h"
#include "app/VXAboutViewController.h"
#include "app/VXHomeVexlo.h"
#include "app/VXMainPageViewController.h"
#include "app/VXSettingViewController.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

namespace {

// Renders each screen once; with VEXLO_LOOK_DIR set, writes the pictures
// there for a person to look at.
TEST(ShellLook, ScreensRender) {
  vxtest::TestEnvironment env;
  apptest::BuiltBundle bundle;
  auto window = std::make_shared<plat::Window>(plat::Rect(0, 0, 320, 568));
  std::vector<std::pair<std::string, std::shared_ptr<plat::ViewController>>> screens = {
      {"home", std::make_shared<app::VXMainPageViewController>(app::VXAppServices::unwired())},
      {"settings", std::make_shared<app::VXSettingViewController>()},
      {"about", std::make_shared<app::VXAboutViewController>()},
  };
  for (auto& [name, screen] : screens) {
    window->setRootViewController(screen);
    env.loop().advance(0.5);
    plat::Compositor compositor;
    auto image = compositor.renderView(*window);
    ASSERT_TRUE(image);
    if (const char* dir = std::getenv("VEXLO_LOOK_DIR")) (void)image->savePNG(std::string(dir) + "/" + name + ".png");
  }
  std::static_pointer_cast<app::VXMainPageViewController>(screens[0].second)->vexloView()->stopAnimation();
}

}  // namespace

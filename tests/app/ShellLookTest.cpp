#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "BuiltBundle.h"
#include "app/VXAboutViewController.h"
#include "app/VXHomeVexlo.h"
#include "app/VXMainPageViewController.h"
#include "app/VXSettingViewController.h"
#include "kit/VXBorderButton.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

namespace {

// Share of the pixels under `area` (window points) that differ between two
// frames of the window.
double changedShare(const plat::Image& a, const plat::Image& b, const plat::Rect& area, double scale) {
  int changed = 0, all = 0;
  for (int y = int(area.minY() * scale); y < int(std::ceil(area.maxY() * scale)); ++y)
    for (int x = int(area.minX() * scale); x < int(std::ceil(area.maxX() * scale)); ++x) {
      if (x < 0 || y < 0 || x >= a.width() || y >= a.height()) continue;
      ++all;
      changed += !(a.pixelAt(x, y) == b.pixelAt(x, y));
    }
  return all ? double(changed) / all : 0;
}

// Renders each screen once and checks that a view it shows is in the
// picture: hiding that view changes its part of the frame. With
// VEXLO_LOOK_DIR set, writes the pictures there for a person to look at.
TEST(ShellLook, ScreensRender) {
  vxtest::TestEnvironment env;
  apptest::BuiltBundle bundle;
  auto window = std::make_shared<plat::Window>(plat::Rect(0, 0, 320, 568));
  auto home = std::make_shared<app::VXMainPageViewController>(app::VXAppServices::unwired());
  auto settings = std::make_shared<app::VXSettingViewController>();
  auto about = std::make_shared<app::VXAboutViewController>();
  struct Screen {
    const char* name;
    std::shared_ptr<plat::ViewController> controller;
    std::function<plat::View*()> shown;
  } screens[] = {
      {"home", home, [&] { return home->camerabt().get(); }},
      {"settings", settings, [&] { return settings->waterMarkButton().get(); }},
      {"about", about, [&] { return about->label().get(); }},
  };
  for (auto& screen : screens) {
    window->setRootViewController(screen.controller);
    env.loop().advance(0.5);
    plat::Compositor withView, withoutView;
    auto image = withView.renderView(*window);
    ASSERT_TRUE(image) << screen.name;
    if (const char* dir = std::getenv("VEXLO_LOOK_DIR"))
      (void)image->savePNG(std::string(dir) + "/" + screen.name + ".png");
    plat::View* view = screen.shown();
    ASSERT_TRUE(view) << screen.name;
    const plat::Rect area = view->convertRectTo(view->bounds(), window.get());
    ASSERT_GT(area.width() * area.height(), 0) << screen.name;
    view->setHidden(true);
    auto bare = withoutView.renderView(*window);
    view->setHidden(false);
    double share = changedShare(*image, *bare, area, image->width() / 320.0);
    EXPECT_GT(share, 0.05) << screen.name;
  }
  home->vexloView()->stopAnimation();
}

}  // namespace

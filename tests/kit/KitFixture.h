#pragma once
// A virtual-clock main loop, a fresh application with a key window of the
// screen's size holding a navigation controller, and a recording stand-in
// for the application delegate's services, for the kit's view tests.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/VXAppDelegateServices.h"
#include "kit/VXCommonClass.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ScreenRouterStandIn.h"
#include "support/TestEnvironment.h"

namespace vxtest {

class RecordingAppServices : public kit::VXAppDelegateServices {
 public:
  void playMusic() override { calls.push_back("play"); }
  void pauseMusic() override { calls.push_back("pause"); }
  plat::NavigationController* navigationController() const override { return nav; }
  plat::NavigationController* nav = nullptr;
  std::vector<std::string> calls;
};

class KitTest : public VexloTest {
 protected:
  void SetUp() override {
    useBundleWithTapSound();
    previousApp_ = plat::Application::setShared(std::make_shared<plat::Application>());
    window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->makeKeyAndVisible();
    kit::VXAppDelegateServices::setShared(&services);
    previousPlayer_ = kit::VXCommonClass::setTipSoundPlayer([this](const std::string& path, std::function<void()> done) {
      playedSounds.push_back(path);
      pendingSoundEnds.push_back(std::move(done));
      return true;
    });
  }
  void TearDown() override {
    for (auto& done : pendingSoundEnds) done();
    kit::VXCommonClass::setTipSoundPlayer(previousPlayer_);
    kit::VXAppDelegateServices::setShared(nullptr);
    nav.reset();
    window.reset();
    loop().advance(0);
    plat::Application::setShared(previousApp_);
    plat::Bundle::setMain(previousBundle_);
  }
  // The source bundle with a stand-in tap sound (the real one is drawn at
  // build time into the built bundle); the recording player never reads it.
  void useBundleWithTapSound() {
    namespace fs = std::filesystem;
    const fs::path source = plat::Bundle::main().resourcePath();
    for (const auto& entry : fs::directory_iterator(source)) {
      fs::create_symlink(entry.path(), fs::path(bundle_.path()) / entry.path().filename());
    }
    if (!fs::exists(fs::path(bundle_.path()) / "bt_music.wav")) std::ofstream(bundle_.file("bt_music.wav")) << "RIFF";
    previousBundle_ = plat::Bundle::setMain(std::make_shared<plat::Bundle>(bundle_.path()));
  }
  // Puts `root` on a navigation controller that fills the window.
  void showNavigation(std::shared_ptr<plat::ViewController> root) {
    nav = std::make_shared<plat::NavigationController>(std::move(root));
    services.nav = nav.get();
    window->setRootViewController(nav);
    loop().advance(0);
  }
  void tap(plat::Point p) {
    window->sendTouches({{0, p, plat::TouchPhase::Began}});
    loop().advance(0.05);
    window->sendTouches({{0, p, plat::TouchPhase::Ended}});
    loop().advance(0);
  }
  void finishSounds() {
    auto ends = std::move(pendingSoundEnds);
    pendingSoundEnds.clear();
    for (auto& done : ends) done();
  }

  std::shared_ptr<plat::Window> window;
  std::shared_ptr<plat::NavigationController> nav;
  RecordingAppServices services;
  ScreenRouterStandIn router;
  std::vector<std::string> playedSounds;
  std::vector<std::function<void()>> pendingSoundEnds;

 private:
  std::shared_ptr<plat::Application> previousApp_;
  TempDir bundle_;
  std::shared_ptr<plat::Bundle> previousBundle_;
  kit::VXCommonClass::TipSoundPlayer previousPlayer_;
};

}  // namespace vxtest

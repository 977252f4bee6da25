#pragma once
// A stage for the pose picker: a window with a navigation stack whose root
// is a recording camera screen, registered as the application delegate's
// navigation, the bundle with the shell's artwork when it has been built,
// and the picker pushed on top.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/VXAppDelegateServices.h"
#include "kit/VXViewController.h"
#include "platform/store/Bundle.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "pose/packs/StoreCatalogue.h"
#include "picker/VXPoseCameraScreen.h"
#include "picker/VXSelectPoseViewController.h"
#include "store/catalog/VXStoreInstance.h"
#include "support/ScreenRouterStandIn.h"

namespace pickertest {

class RecordingCamera : public kit::VXViewController, public VXPoseCameraScreen {
 public:
  using kit::VXViewController::downloadPackFinished;
  void resumeCamera() override { calls.push_back("resumeCamera"); }
  void selectPackCard(const std::string& path) override { calls.push_back("selectPackCard " + path); }
  void downloadPackFinished(const pose::VXCardList& cards) override {
    calls.push_back("downloadPackFinished " + std::to_string(cards.size()));
  }
  std::vector<std::string> calls;
};

class PickerStage : public kit::VXAppDelegateServices {
 public:
  PickerStage();
  ~PickerStage() override;

  void playMusic() override {}
  void pauseMusic() override {}
  plat::NavigationController* navigationController() const override { return nav.get(); }

  // Adds a catalogue entry (no download address) and returns its index.
  long addCatalogueEntry(const std::string& productId, const std::string& pack, const std::string& name);
  // Records the entry's pack as downloaded, as the download dialog does.
  void recordDownload(const std::string& productId);

  // Pushes a new picker (without the page transition) and lets the loop run.
  std::shared_ptr<VXSelectPoseViewController> pushPicker();
  // A finger down and up at `p` (window points).
  void tap(plat::Point p);
  // Writes the window's picture to `path`.
  void screenshot(const std::string& path);

  std::shared_ptr<plat::Window> window;
  std::shared_ptr<RecordingCamera> camera;
  std::shared_ptr<plat::NavigationController> nav;
  // The store's catalogue, empty at first, on a port where nothing answers.
  std::shared_ptr<store::VXStoreInstance> catalogue;

 private:
  std::shared_ptr<plat::Bundle> previousBundle_;
  vxtest::ScreenRouterStandIn router_;
  std::shared_ptr<store::VXStoreInstance> previousStore_;
  std::shared_ptr<store::StoreCatalogueScreens> previousScreens_;
  kit::VXAppDelegateServices* previousServices_;
};

}  // namespace pickertest

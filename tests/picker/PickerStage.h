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
#include "store/VXStoreInstance.h"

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

// A catalogue with fixed entries; downloads answer with `answer`.
class FixedCatalogue : public pose::StoreCatalogue {
 public:
  std::vector<pose::StoreCatalogueEntry> entries;
  std::optional<plat::Dictionary> answer;
  std::vector<long> downloads;
  std::vector<pose::StoreCatalogueEntry> storeListArrays() const override { return entries; }
  void downloadPack(long index, DownloadCompletion completion) override;
};

class PickerStage : public kit::VXAppDelegateServices {
 public:
  PickerStage();
  ~PickerStage() override;

  void playMusic() override {}
  void pauseMusic() override {}
  plat::NavigationController* navigationController() const override { return nav.get(); }

  // Pushes a new picker (without the page transition) and lets the loop run.
  std::shared_ptr<VXSelectPoseViewController> pushPicker();
  // A finger down and up at `p` (window points).
  void tap(plat::Point p);
  // Writes the window's picture to `path`.
  void screenshot(const std::string& path);

  std::shared_ptr<plat::Window> window;
  std::shared_ptr<RecordingCamera> camera;
  std::shared_ptr<plat::NavigationController> nav;

 private:
  std::shared_ptr<plat::Bundle> previousBundle_;
  std::shared_ptr<store::VXStoreInstance> previousStore_;
  kit::VXAppDelegateServices* previousServices_;
};

}  // namespace pickertest

#pragma once
// The pose picker screen, pushed by the camera screen: the packs in a small
// carousel, the cards of the pack under its cursor, and a download button
// for a pack not on the device yet. Choosing a card hands its pose archive
// path to the camera screen; a pack downloaded from here is merged into the
// pack list and the camera is told. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "kit/VXViewController.h"
#include "store/VXPackDownloadScreens.h"

namespace pose {
class VXPackObject;
}  // namespace pose
class VXPoseView;

class VXSelectPoseViewController : public kit::VXViewController, public store::VXPackDownloadPickerScreen {
 public:
  VXSelectPoseViewController();
  ~VXSelectPoseViewController() override;

  void loadView() override;

  const std::shared_ptr<VXPoseView>& poseView();
  // Back to the camera, which resumes its capture.
  void backAction() override;
  // The card counter from the card carousel.
  void changeCardIndex(const std::optional<std::string>& text);
  // The user chose the card with this pose archive path.
  void addPosePgps(const std::optional<std::string>& pgpPath);
  void downloadPackFinished(const plat::Value& record) override;
  void loadCardFinished(const std::optional<std::string>& message) override;

  // The reader of a freshly downloaded pack, while its report is pending.
  const std::shared_ptr<pose::VXPackObject>& packObject() const { return packObject_; }

 private:
  std::shared_ptr<VXPoseView> poseView_;
  std::shared_ptr<pose::VXPackObject> packObject_;
};

#pragma once
// Which pose card the camera screen shoots with: its index in the local card
// list, the pair of user defaults that remembers it across launches
// ("cameraPosePath", "cameraProductId"), and the rate gate that locks a
// rate-to-unlock card until the user has rated this version. It holds no
// view: the screen asks it and updates its shutter and preview itself.
// Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pose/packs/VXCardObject.h"

namespace camera {

class VXCameraPoseSelection {
 public:
  // Reads the card list afresh on every call, since downloads change it.
  using CardSource = std::function<const pose::VXCardList&()>;

  // Without a source the process-wide list of VXMyPackObject is used.
  explicit VXCameraPoseSelection(CardSource cards = {});

  // Chooses the first card: the remembered one if it is still there (a store
  // card only while its file is), else the first built-in card, else card 0;
  // a fallback is remembered in place of the stored pair.
  void initPose();
  // Each answers whether the current card changed. The first two remember
  // the new card; a finished download makes card 0 current without that.
  bool setCameraPoseIndex(int index);
  bool selectPackCard(const std::string& pgpPath);
  bool downloadPackFinished(const pose::VXCardList& cards);
  static void saveCameraPosePath(const std::optional<std::string>& path, const std::optional<std::string>& productId);

  // The current card is locked behind the rate prompt.
  bool checkPoseRate() const;
  // The current card asks for the front camera.
  bool wantsFrontCamera() const;
  // The shutter's image: locked, or the camera or library shutter.
  std::string shutterImageName(bool library) const;

  int cameraPoseIndex() const { return cameraPoseIndex_; }
  std::shared_ptr<pose::VXCardObject> currentCard() const;
  const pose::VXCardList& localCards() const;

 private:
  CardSource cards_;
  int cameraPoseIndex_ = -1;
};

}  // namespace camera

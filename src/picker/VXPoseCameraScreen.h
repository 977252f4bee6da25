#pragma once
// What the pose picker calls on the camera screen: the camera screen
// implements this beside its base screen class, and the picker finds it in
// the navigation stack. Main thread only.

#include <string>

#include "pose/packs/VXCardObject.h"

class VXPoseCameraScreen {
 public:
  virtual ~VXPoseCameraScreen() = default;
  // Resumes the capture that opening the picker paused.
  virtual void resumeCamera() = 0;
  // Makes the first card of the pack list with this archive path the current pose.
  virtual void selectPackCard(const std::string& pgpPath) = 0;
  // The cards of a pack just downloaded and merged into the pack list; used
  // only during the call.
  virtual void downloadPackFinished(const pose::VXCardList& cards) = 0;
};

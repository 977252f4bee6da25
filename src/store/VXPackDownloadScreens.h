#pragma once
// The screens the pack download dialog talks to on the navigation stack.
// The store screen (a `VXStoreScreenKind`) also implements
// `VXPackDownloadStoreScreen` to hear the dialog's end and to refresh the
// entry's purchase state; the pose picker, which lives on a higher floor,
// derives from `VXPackDownloadPickerScreen` so the dialog recognises it.
// Both hear of each new pack through the base screen's
// `downloadPackFinished` hook. Main thread only.

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace store {

class VXPackDownloadStoreScreen {
 public:
  virtual ~VXPackDownloadStoreScreen() = default;
  // The dialog has ended (success: nothing) or closed.
  virtual void packDownloadFinished(const std::optional<std::string>& message) = 0;
  // The entry at `packIndex` may have changed its purchase state.
  virtual void changePurchaseStatus(const std::optional<plat::Dictionary>& record, long packIndex) = 0;
};

class VXPackDownloadPickerScreen {
 public:
  virtual ~VXPackDownloadPickerScreen() = default;
};

}  // namespace store

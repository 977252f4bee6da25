#pragma once
// A pack box of the store's carousels and of the camera's pack picker: the
// box picture (`packImageView`, a remote or bundle image). `pulse` is the
// squash-and-stretch a box (and the store button's badge) plays when it is
// chosen. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/TimingFunction.h"
#include "platform/ui/View.h"

class VXImageView;

namespace store {

class VXPackBoxView : public plat::View {
 public:
  static constexpr const char* kBoxScaleKey = "Box Scale";
  static constexpr double kPulseDuration = 0.45;

  explicit VXPackBoxView(const plat::Rect& frame = plat::Rect());

  // Made on first use with a zero frame.
  const std::shared_ptr<VXImageView>& packImageView();

  // Scales (1, 1), (1.1, 0.9), (0.925, 1.075), (1.05, 0.95), (0.975, 1.025),
  // (1, 1) over 0.45 s, one `timing` curve per step, removed when done.
  static void pulse(plat::View& view, const plat::TimingFunction& timing, const std::string& key);
  // The box's own pulse (ease-out), under "Box Scale".
  void shakeBoxAnimation();

 private:
  std::shared_ptr<VXImageView> packImageView_;
};

}  // namespace store

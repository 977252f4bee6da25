#include "platform/ui/LayerDamage.h"

#include <algorithm>

#include "platform/ui/Layer.h"

namespace plat {

LayerDamage& LayerDamage::shared() {
  static LayerDamage damage;
  return damage;
}

void LayerDamage::invalidateContents(const Layer& layer) {
  ++generation_;
  // Past the whole frame, a list of rectangles adds nothing.
  if (whole_) return;
  std::weak_ptr<const Layer> self = layer.weak_from_this();
  // A layer not (or no longer) owned by a shared pointer is in no tree shown.
  if (self.expired()) return;
  const bool listed = std::any_of(contents_.begin(), contents_.end(), [&](const std::weak_ptr<const Layer>& l) {
    return !l.owner_before(self) && !self.owner_before(l);
  });
  if (!listed) contents_.push_back(std::move(self));
}

void LayerDamage::clear() {
  whole_ = false;
  contents_.clear();
}

}  // namespace plat

#pragma once
// The layer of a group: a point hits it when it lies inside its bounds and
// one of its sublayers contains it (in that sublayer's own coordinates).

#include "platform/ui/Layer.h"

namespace pose::svg {

class CALayerWithChildHitTest : public plat::Layer {
 public:
  bool containsPoint(plat::Point p) const override;
};

}  // namespace pose::svg

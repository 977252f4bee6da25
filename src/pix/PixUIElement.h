#pragma once
// A pipeline source whose frames are snapshots of a view or a layer: each
// `update` draws the layer (Cairo, at its contents scale) into a BGRA bitmap,
// uploads it as the output texture and hands it to the targets with a
// running time stamp. Lets interface content be blended into a filter chain.
//
// The GL work of `update` runs on the context queue, synchronously: the one
// GL context is current only there. Every update draws and uploads the whole
// layer again; nothing is cached.

#include <memory>

#include "pix/PixOutput.h"
#include "platform/core/Clock.h"
#include "platform/media/MediaTime.h"

namespace plat {
class Layer;
class View;
}  // namespace plat

namespace pix {

class PixUIElement : public PixOutput {
 public:
  // Both draw and send the first frame (time 0) at once. `clock` gives the
  // wall time between updates.
  explicit PixUIElement(std::shared_ptr<plat::View> view,
                        std::shared_ptr<const plat::Clock> clock = plat::SystemClock::shared());
  explicit PixUIElement(std::shared_ptr<plat::Layer> layer,
                        std::shared_ptr<const plat::Clock> clock = plat::SystemClock::shared());

  // The layer's bounds size times its contents scale.
  PixSize layerSizeInPixels() const;
  void update();

  const std::shared_ptr<plat::View>& view() const { return view_; }
  const std::shared_ptr<plat::Layer>& layer() const { return layer_; }
  const plat::MediaTime& time() const { return time_; }

 private:
  std::shared_ptr<plat::View> view_;
  std::shared_ptr<plat::Layer> layer_;
  std::shared_ptr<const plat::Clock> clock_;
  plat::MediaTime time_;
  double actualTimeOfLastUpdate_ = 0;
};

}  // namespace pix

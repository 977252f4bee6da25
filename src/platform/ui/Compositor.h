#pragma once
// Renders a layer tree, at its presentation values for a given time, into
// one ARGB frame (640 x 1136 pixels for the 320 x 568 point screen at scale
// 2). Drawn content is cached per layer and redrawn only when marked, so a
// frame of moving layers costs about one paint per visible layer. Main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

typedef struct _cairo cairo_t;

namespace plat {

class Layer;
class View;
struct LayerState;

class Compositor {
 public:
  explicit Compositor(Size points = Size{320, 568}, double scale = 2.0);

  // The frame, cleared to `background` (opaque black by default) and drawn.
  // With `clip` (in points) only the pixels it touches are drawn again; the
  // rest keep the previous frame's.
  const std::shared_ptr<Image>& render(Layer& root, double time, const std::optional<Rect>& clip = std::nullopt);
  // Lays the view tree out, then renders its layer at the main loop's now.
  const std::shared_ptr<Image>& renderView(View& root, const std::optional<Rect>& clip = std::nullopt);

  // Whether any shown layer of the tree has an animation that has not
  // ended by `time`: its frames differ from one refresh to the next.
  static bool animatesAt(const Layer& root, double time);
  // Where the frame at `to` differs from the frame at `from` through the
  // animations (in `root`'s superlayer points): the places, at both times,
  // of every layer subtree whose presentation differs; nothing when no
  // animation moved anything visible. Hidden and fully transparent layers
  // count as nothing.
  static std::optional<Rect> animatedRectBetween(const Layer& root, double from, double to);
  // The rectangle (in `root`'s superlayer points) where `layer`'s contents
  // and drawn content are shown at `time`; empty when it is not in the tree.
  static Rect contentsRectIn(const Layer& root, const Layer& layer, double time);
  // The whole-pixel rectangle of the frame that a rectangle in points touches.
  Rect pixelRectOf(const Rect& points) const;
  const std::shared_ptr<Image>& frame() const { return frame_; }

  // A picture of the layer and its sublayers over its bounds, at its
  // contents scale, as shown at `time` (its own opacity and transform left out).
  static std::shared_ptr<Image> snapshot(Layer& layer, double time);
  // Draws the layer's content and sublayers with `cr` in the layer's own
  // space, with its opacity (its geometry left out).
  static void drawContents(cairo_t* cr, Layer& layer, double time);
  // Draws one layer subtree with `cr` in the layer's superlayer space.
  static void drawLayer(cairo_t* cr, Layer& layer, double time);

 private:
  // How many of the root's sublayers, from the bottom, neither move nor
  // change at `time` (0 when the root itself is not drawn plainly).
  static size_t stillBottomLayers(const Layer& root, const LayerState& rs, double time);
  // Composes the root's own body and its `still` bottom sublayers into the backdrop.
  void drawBackdrop(Layer& root, const LayerState& rs, size_t still, bool opaqueRoot, double time);

  std::shared_ptr<Image> frame_;
  // The still bottom of the last root shown, composed once and copied into
  // each frame while no layer reports a change (see LayerDamage).
  std::shared_ptr<Image> backdrop_;
  const Layer* backdropRoot_ = nullptr;
  size_t backdropLayers_ = 0;
  uint64_t backdropGeneration_ = 0;
  const Layer* lastRoot_ = nullptr;
  uint64_t lastGeneration_ = ~uint64_t{0};
};

}  // namespace plat

#pragma once
// Renders a layer tree, at its presentation values for a given time, into
// one ARGB frame (640 x 1136 pixels for the 320 x 568 point screen at scale
// 2). Drawn content is cached per layer and redrawn only when marked, so a
// frame of moving layers costs about one paint per visible layer. Main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/DamageRects.h"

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
  // The same, drawn again only at the pixels the rectangles (in points)
  // touch; none draws the whole frame.
  const std::shared_ptr<Image>& render(Layer& root, double time, const std::vector<Rect>& clip);
  // Lays the view tree out, then renders its layer at the main loop's now.
  const std::shared_ptr<Image>& renderView(View& root, const std::optional<Rect>& clip = std::nullopt);

  // Whether any shown layer of the tree has an animation that has not
  // ended by `time`: its frames differ from one refresh to the next.
  static bool animatesAt(const Layer& root, double time);
  // Where the frame at `to` differs from the frame at `from` through the
  // animations (in `root`'s superlayer points): the places, at both times,
  // of each layer of every subtree whose presentation differs, a layer apart
  // from the next where they lie apart (a breathing face and the drop that
  // falls from it far below); empty when no animation moved anything
  // visible. Hidden and fully transparent layers count as nothing.
  static DamageRects animatedRectsBetween(const Layer& root, double from, double to);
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
  // What lies under the first thing that moves: from the root down through
  // plain containers, each layer and how many of its bottom sublayers (in
  // drawing order) neither move nor change; the next step, if any, is its
  // first moving sublayer. Empty when nothing still lies under it.
  struct BackdropStep {
    Layer* layer;
    size_t still;
    bool operator==(const BackdropStep&) const = default;
  };
  using BackdropPath = std::vector<BackdropStep>;
  static BackdropPath stillBottom(Layer& root, double time);
  // Composes the still part into the backdrop.
  void drawBackdrop(const BackdropPath& path, bool opaqueRoot, double time);
  // Draws what the backdrop leaves out, from `level` of the path down and back up.
  static void drawAboveBackdrop(cairo_t* cr, const BackdropPath& path, size_t level, double time);

  std::shared_ptr<Image> frame_;
  // The still bottom of the last root shown, composed once and copied into
  // each frame while no layer reports a change (see LayerDamage).
  std::shared_ptr<Image> backdrop_;
  BackdropPath backdropPath_;
  uint64_t backdropGeneration_ = 0;
  const Layer* lastRoot_ = nullptr;
  uint64_t lastGeneration_ = ~uint64_t{0};
};

}  // namespace plat

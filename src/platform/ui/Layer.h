#pragma once
// A node of the layer tree that the compositor draws: geometry (bounds,
// position, anchor point, 4x4 transform), opacity, background, border,
// contents image or drawn content, clipping, an optional mask layer, and the
// animations running on it. Model values are what the setters store; the
// presentation is the model with the running animations applied at the main
// loop's current time. Main thread only: debug builds check that what changes
// a layer runs on the thread that drives the main loop.
//
// Geometry follows the phone's layers: `position` is where the anchor point
// of the bounds sits in the superlayer; `frame` is derived from bounds,
// position, anchor point and transform, and setting it sets bounds size and
// position so that reading it back gives the same rectangle.

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ThreadOwner.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayerDamage.h"

namespace plat {

class GraphicsContext;
class Layer;

// The animatable state of a layer.
struct LayerState {
  Rect bounds;
  Point position;
  double zPosition = 0;
  Point anchorPoint{0.5, 0.5};
  Transform3D transform;
  double opacity = 1;
  Color backgroundColor = Color::clear();
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::black();
  Color shadowColor = Color::black();
  double shadowOpacity = 0;
  Size shadowOffset{0, -3};
  double shadowRadius = 3;

  bool operator==(const LayerState&) const = default;
  // Value of an animatable key path ("position.x", ...); asserts on unknown paths.
  AnimationValue value(const std::string& keyPath) const;
  void setValue(const std::string& keyPath, const AnimationValue& v);
  // Affine map from this layer's coordinates to its superlayer's.
  AffineTransform toSuperlayer() const;
  Rect frame() const;
};

// Draws a layer's content; views are the delegates of their layers.
class LayerDelegate {
 public:
  virtual ~LayerDelegate() = default;
  virtual void drawLayer(Layer& layer, GraphicsContext& gc) = 0;
};

// How `contents` fills the bounds.
enum class ContentsGravity : int { Resize, ResizeAspect, ResizeAspectFill, Center, Top, Bottom, Left, Right,
                                   TopLeft, TopRight, BottomLeft, BottomRight };

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }
  Layer() = default;
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // Geometry (model values).
  Rect bounds() const { return model_.bounds; }
  void setBounds(const Rect& r);
  Point position() const { return model_.position; }
  void setPosition(Point p) { assignChanged("Layer::setPosition", model_.position, p); }
  double zPosition() const { return model_.zPosition; }
  void setZPosition(double z) { assignChanged("Layer::setZPosition", model_.zPosition, z); }
  Point anchorPoint() const { return model_.anchorPoint; }
  void setAnchorPoint(Point p) { assignChanged("Layer::setAnchorPoint", model_.anchorPoint, p); }
  const Transform3D& transform() const { return model_.transform; }
  void setTransform(const Transform3D& t) { assignChanged("Layer::setTransform", model_.transform, t); }
  AffineTransform affineTransform() const { return model_.transform.affineTransform(); }
  void setAffineTransform(const AffineTransform& t) {
    assignChanged("Layer::setAffineTransform", model_.transform, Transform3D::makeAffineTransform(t));
  }
  Rect frame() const { return model_.frame(); }
  void setFrame(const Rect& r);

  // Appearance.
  double opacity() const { return model_.opacity; }
  void setOpacity(double o) { assignChanged("Layer::setOpacity", model_.opacity, o); }
  bool isHidden() const { return hidden_; }
  // A layer without sublayers or mask shows or goes only in its own place.
  void setHidden(bool h);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m) { assignChanged("Layer::setMasksToBounds", masksToBounds_, m); }
  bool isDoubleSided() const { return doubleSided_; }
  void setDoubleSided(bool d) { assignChanged("Layer::setDoubleSided", doubleSided_, d); }
  const Color& backgroundColor() const { return model_.backgroundColor; }
  void setBackgroundColor(const Color& c) { assignChanged("Layer::setBackgroundColor", model_.backgroundColor, c); }
  double cornerRadius() const { return model_.cornerRadius; }
  void setCornerRadius(double r) { assignChanged("Layer::setCornerRadius", model_.cornerRadius, r); }
  double borderWidth() const { return model_.borderWidth; }
  void setBorderWidth(double w) { assignChanged("Layer::setBorderWidth", model_.borderWidth, w); }
  const Color& borderColor() const { return model_.borderColor; }
  void setBorderColor(const Color& c) { assignChanged("Layer::setBorderColor", model_.borderColor, c); }
  double shadowOpacity() const { return model_.shadowOpacity; }
  void setShadowOpacity(double o) { assignChanged("Layer::setShadowOpacity", model_.shadowOpacity, o); }
  const Color& shadowColor() const { return model_.shadowColor; }
  void setShadowColor(const Color& c) { assignChanged("Layer::setShadowColor", model_.shadowColor, c); }
  Size shadowOffset() const { return model_.shadowOffset; }
  void setShadowOffset(Size s) { assignChanged("Layer::setShadowOffset", model_.shadowOffset, s); }
  double shadowRadius() const { return model_.shadowRadius; }
  void setShadowRadius(double r) { assignChanged("Layer::setShadowRadius", model_.shadowRadius, r); }

  const std::shared_ptr<Image>& contents() const { return contents_; }
  // Contents of the same pixel size count as new pixels in place (a
  // preview frame), as do any contents stretched over the bounds; any other
  // change as a change of what is shown.
  void setContents(std::shared_ptr<Image> image);
  ContentsGravity contentsGravity() const { return gravity_; }
  void setContentsGravity(ContentsGravity g) { assignChanged("Layer::setContentsGravity", gravity_, g); }
  // Only the alpha of the mask's rendering shows this layer.
  const std::shared_ptr<Layer>& mask() const { return mask_; }
  void setMask(std::shared_ptr<Layer> m) {
    VX_ASSERT_OWNER(isMainLoopThread(), "Layer::setMask used off the main loop's thread");
    mask_ = std::move(m);
    LayerDamage::shared().invalidateAll();
  }

  // Drawn content: `drawInContext` runs (through the delegate by default)
  // into a backing image at `contentsScale` when marked and on bounds-size change.
  LayerDelegate* delegate() const { return delegate_; }
  void setDelegate(LayerDelegate* d) { delegate_ = d; }
  void setNeedsDisplay() {
    VX_ASSERT_OWNER(isMainLoopThread(), "Layer::setNeedsDisplay used off the main loop's thread");
    needsDisplay_ = true;
    LayerDamage::shared().invalidateContents(*this);
  }
  bool needsDisplay() const { return needsDisplay_; }
  // Whether this layer has drawn content at all (a delegate that draws, or a subclass).
  bool drawsContent() const { return drawsContent_; }
  void setDrawsContent(bool d) {
    VX_ASSERT_OWNER(isMainLoopThread(), "Layer::setDrawsContent used off the main loop's thread");
    // Staying without drawn content changes nothing shown (an image view
    // says so on every new picture).
    const bool unchanged = !d && !drawsContent_;
    drawsContent_ = d;
    needsDisplay_ = d;
    if (!unchanged) LayerDamage::shared().invalidateAll();
  }
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double s) { assignChanged("Layer::setContentsScale", contentsScale_, s); }
  // Renders the drawn content when needed; returns the backing image (or null).
  const std::shared_ptr<Image>& displayIfNeeded();
  virtual void drawInContext(GraphicsContext& gc);
  // Draws this layer and its sublayers into `gc` in the layer's own
  // coordinates (its bounds), as shown now; its own position and transform
  // are left out (the phone's renderInContext:).
  void renderInContext(GraphicsContext& gc);

  // The tree.
  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(const std::shared_ptr<Layer>& l);
  void insertSublayer(const std::shared_ptr<Layer>& l, size_t index);
  void insertSublayerAbove(const std::shared_ptr<Layer>& l, const Layer* sibling);
  void insertSublayerBelow(const std::shared_ptr<Layer>& l, const Layer* sibling);
  void removeFromSuperlayer();
  size_t indexOfSublayer(const Layer* l) const;  // sublayers().size() when absent

  // Animations.
  void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key = "");
  std::shared_ptr<Animation> animationForKey(const std::string& key) const;
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();
  std::vector<std::string> animationKeys() const;
  bool hasAnimations() const { return !animations_.empty(); }
  // Whether an animation of this layer (its sublayers left out) has not
  // ended by `time`, so that its presentation may differ a moment later.
  bool hasAnimationRunningAt(double time) const;
  // A running cross-fade at `time`: the picture faded from (in bounds
  // coordinates, at contentsScale) and how far the fade has gone (0..1).
  struct Fade {
    std::shared_ptr<Image> from;
    double progress;
  };
  std::optional<Fade> transitionAt(double time) const;

  // The model state and the presentation at a time (default: the main loop's now).
  // An animated layer keeps its last two presentations: a frame asks for
  // each layer's at the last frame's time and its own, several times over.
  const LayerState& model() const { return model_; }
  LayerState presentation() const;
  LayerState presentationAt(double time) const;

  // Coordinates (model values). Layers in different trees convert through
  // their roots' spaces.
  AffineTransform transformToAncestor(const Layer* ancestor) const;
  Point convertPointTo(Point p, const Layer* other) const;
  Point convertPointFrom(Point p, const Layer* other) const;
  // Whether `p` (in this layer's coordinates) lies in the bounds.
  virtual bool containsPoint(Point p) const { return model_.bounds.contains(p); }
  // The furthest descendant (or this layer) containing `p`, given in the
  // superlayer's coordinates; sublayers are asked front to back. Hidden
  // layers and those that do not contain the point answer null.
  Layer* hitTest(Point p);

 private:
  // Stores `value` and reports a change of what is shown when it differs.
  // `where` names the setter for the debug thread check.
  template <typename T, typename V>
  void assignChanged([[maybe_unused]] const char* where, T& field, const V& value) {
    VX_ASSERT_OWNER(isMainLoopThread(), std::string(where) + " used off the main loop's thread");
    if (field == value) return;
    field = value;
    LayerDamage::shared().invalidateAll();
  }
  void animationEnded(const Animation* animation);
  void detach(size_t index);

  std::string name_;
  LayerState model_;
  bool hidden_ = false;
  bool masksToBounds_ = false;
  bool doubleSided_ = true;
  std::shared_ptr<Image> contents_;
  ContentsGravity gravity_ = ContentsGravity::Resize;
  std::shared_ptr<Layer> mask_;
  LayerDelegate* delegate_ = nullptr;
  bool drawsContent_ = false;
  bool needsDisplay_ = false;
  double contentsScale_ = 2.0;
  std::shared_ptr<Image> backing_;
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::vector<std::pair<std::string, std::shared_ptr<Animation>>> animations_;
  std::map<const Animation*, std::shared_ptr<Image>> fadeFrom_;
  // A presentation worked out at `time` while the layer damage's generation
  // was `generation`: every change of a model value or of the animations
  // moves the generation on, so a kept one is never stale.
  struct KeptPresentation {
    double time;
    uint64_t generation;
    LayerState state;
  };
  mutable std::vector<KeptPresentation> kept_;
};

}  // namespace plat

#pragma once
// A rectangle of the screen: a node of the view tree backed by its own
// layer. Frame, bounds, center and transform are the layer's geometry seen
// as the phone's views see it (center = layer position, 2-D transform).
// Changes made inside an animation block (`animate`, or `beginAnimations` /
// `commitAnimations`) animate from the current presentation to the new
// value. Main thread only: debug builds check that what changes a view runs
// on the thread that drives the main loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"

namespace plat {

class GraphicsContext;
class GestureRecognizer;
class ViewController;
class Window;

enum class ContentMode : int {
  ScaleToFill = 0, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
  TopLeft, TopRight, BottomLeft, BottomRight
};

// Options of block animations (values as the phone numbers them).
enum AnimationOptions : unsigned {
  kAnimationOptionNone = 0,
  kAnimationOptionAllowUserInteraction = 1u << 1,
  kAnimationOptionBeginFromCurrentState = 1u << 2,
  kAnimationOptionRepeat = 1u << 3,
  kAnimationOptionAutoreverse = 1u << 4,
  kAnimationOptionCurveEaseInOut = 0u << 16,
  kAnimationOptionCurveEaseIn = 1u << 16,
  kAnimationOptionCurveEaseOut = 2u << 16,
  kAnimationOptionCurveLinear = 3u << 16,
};

// The layer gravity that shows contents as a view's content mode does.
ContentsGravity gravityFor(ContentMode mode);

enum class AnimationCurve : int { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

class View : public Responder, public LayerDelegate, public std::enable_shared_from_this<View> {
 public:
  explicit View(const Rect& frame = Rect());
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Layer& layer() const { return *layer_; }
  const std::shared_ptr<Layer>& sharedLayer() const { return layer_; }

  // Geometry.
  virtual void setFrame(const Rect& frame);
  Rect frame() const { return layer_->frame(); }
  virtual void setBounds(const Rect& bounds);
  Rect bounds() const { return layer_->bounds(); }
  void setCenter(Point c);
  Point center() const { return layer_->position(); }
  void setTransform(const AffineTransform& t);
  AffineTransform transform() const { return layer_->affineTransform(); }

  // Appearance.
  void setAlpha(double a);
  double alpha() const { return layer_->opacity(); }
  void setHidden(bool h) { layer_->setHidden(h); }
  bool isHidden() const { return layer_->isHidden(); }
  void setBackgroundColor(const Color& c);
  const Color& backgroundColor() const { return layer_->backgroundColor(); }
  void setClipsToBounds(bool c) { layer_->setMasksToBounds(c); }
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setOpaque(bool o) { opaque_ = o; }
  bool isOpaque() const { return opaque_; }
  void setContentMode(ContentMode m);
  ContentMode contentMode() const { return contentMode_; }
  void setTag(long tag) { tag_ = tag; }
  long tag() const { return tag_; }

  // Input.
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setMultipleTouchEnabled(bool e) { multipleTouchEnabled_ = e; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }

  // The tree.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  virtual Window* window() const;
  void addSubview(const std::shared_ptr<View>& v);
  void insertSubview(const std::shared_ptr<View>& v, size_t index);
  void insertSubviewAbove(const std::shared_ptr<View>& v, const View* sibling);
  void insertSubviewBelow(const std::shared_ptr<View>& v, const View* sibling);
  void bringSubviewToFront(const View* v);
  void sendSubviewToBack(const View* v);
  void removeFromSuperview();
  // Depth-first search of this view and its descendants.
  View* viewWithTag(long tag);
  bool isDescendantOfView(const View* v) const;

  // Hooks.
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* v) { (void)v; }
  virtual void willRemoveSubview(View* v) { (void)v; }

  // Layout.
  void setNeedsLayout();
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();

  // Drawing: subclasses that draw call `setDrawsContent(true)` and override `draw`.
  virtual void draw(GraphicsContext& gc, const Rect& rect);
  void setNeedsDisplay() { layer_->setNeedsDisplay(); }
  void drawLayer(Layer& layer, GraphicsContext& gc) override;

  // Hit testing and coordinates (model geometry).
  virtual View* hitTest(Point p, const Event* event);
  virtual bool pointInside(Point p, const Event* event) const;
  Point convertPointTo(Point p, const View* view) const;
  Point convertPointFrom(Point p, const View* view) const;
  Rect convertRectTo(const Rect& r, const View* view) const;
  Rect convertRectFrom(const Rect& r, const View* view) const;
  Point convertPointFromWindow(Point p) const;

  // Gesture recognisers attached to this view.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
  void removeGestureRecognizer(const GestureRecognizer* g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // The controller whose root view this is (set by the controller).
  ViewController* viewController() const { return controller_; }
  void setViewController(ViewController* c) { controller_ = c; }
  Responder* nextResponder() const override;

  // Block animations. The completion gets whether every animation of the
  // block ran to its end.
  using Completion = std::function<void(bool finished)>;
  static void animate(double duration, const std::function<void()>& animations, Completion completion = nullptr);
  static void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                      Completion completion = nullptr);
  // The older begin/commit form; the stop handler gets the animation's name.
  static void beginAnimations(const std::string& name);
  static void setAnimationDuration(double d);
  static void setAnimationDelay(double d);
  static void setAnimationCurve(AnimationCurve c);
  static void setAnimationRepeatCount(double n);
  static void setAnimationDidStopHandler(std::function<void(const std::string& name, bool finished)> h);
  static void commitAnimations();
  static void setAnimationsEnabled(bool e);
  static bool areAnimationsEnabled();
  static void performWithoutAnimation(const std::function<void()>& changes);

 protected:
  void setDrawsContent(bool d) { layer_->setDrawsContent(d); }
  // Records a change of an animatable layer property for the open animation block.
  void animateChange(const std::string& keyPath, const AnimationValue& from);

 private:
  void moveToWindow(Window* from, Window* to);
  std::shared_ptr<Layer> layer_;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  ViewController* controller_ = nullptr;
  bool opaque_ = true;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  bool needsLayout_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  long tag_ = 0;
};

}  // namespace plat

/*
 * Maintains the view tree over a parallel layer tree: each view owns its layer and its subviews,
 * keeps sublayer order in step with subview order, and calls the move hooks and the add/remove
 * hooks around each reparenting. Geometry and appearance setters write the layer's model and then
 * report the old value to animateChange, so an open animation block can animate the change; size
 * changes also mark the view for layout. Layout runs top-down from layoutIfNeeded, and hit testing
 * walks subviews front to back in model geometry. The responder chain runs from view to controller
 * to superview.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/ThreadOwner.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace plat {

View::View(const Rect& frame) : layer_(Layer::create()) {
  layer_->setDelegate(this);
  layer_->setFrame(frame);
}

// Clears every pointer back into this view (the layer delegate, each subview's superview, each
// recogniser's view), since the layer, the subviews and the recognisers may be held elsewhere and
// outlive it.
View::~View() {
  layer_->setDelegate(nullptr);
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& g : recognizers_) g->setView(nullptr);
}

void View::setFrame(const Rect& frame) {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::setFrame used off the main loop's thread");
  Point oldPos = layer_->position();
  Rect oldBounds = layer_->bounds();
  // A frame sets both position and bounds, so each is compared separately; only a size change
  // needs relayout, and a pure move does not.
  layer_->setFrame(frame);
  if (layer_->position() != oldPos) animateChange("position", oldPos);
  if (layer_->bounds() != oldBounds) {
    animateChange("bounds", oldBounds);
    if (layer_->bounds().size != oldBounds.size) setNeedsLayout();
  }
}

void View::setBounds(const Rect& bounds) {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::setBounds used off the main loop's thread");
  Rect old = layer_->bounds();
  layer_->setBounds(bounds);
  if (bounds != old) {
    animateChange("bounds", old);
    if (bounds.size != old.size) setNeedsLayout();
  }
}

void View::setCenter(Point c) {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::setCenter used off the main loop's thread");
  Point old = layer_->position();
  layer_->setPosition(c);
  if (c != old) animateChange("position", old);
}

void View::setTransform(const AffineTransform& t) {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::setTransform used off the main loop's thread");
  Transform3D old = layer_->transform();
  layer_->setAffineTransform(t);
  if (layer_->transform() != old) animateChange("transform", old);
}

void View::setAlpha(double a) {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::setAlpha used off the main loop's thread");
  double old = layer_->opacity();
  layer_->setOpacity(a);
  if (a != old) animateChange("opacity", old);
}

void View::setBackgroundColor(const Color& c) {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::setBackgroundColor used off the main loop's thread");
  Color old = layer_->backgroundColor();
  layer_->setBackgroundColor(c);
  // A pattern colour on either side of the change is set without animation.
  if (c != old && !c.isPattern() && !old.isPattern()) animateChange("backgroundColor", old);
}

void View::setContentMode(ContentMode m) {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::setContentMode used off the main loop's thread");
  contentMode_ = m;
  layer_->setContentsGravity(gravityFor(m));
  setNeedsDisplay();
}

// Walks up the superviews; under this default, a view with no superview has no window, so an
// override of window() is what ends the walk.
Window* View::window() const { return superview_ ? superview_->window() : nullptr; }

void View::moveToWindow(Window* from, Window* to) {
  // An unchanged window sends no hooks. Otherwise each view gets willMoveToWindow before its
  // subviews do and didMoveToWindow after them.
  if (from == to) return;
  willMoveToWindow(to);
  for (auto& s : subviews_) s->moveToWindow(from, to);
  didMoveToWindow();
}

void View::insertSubview(const std::shared_ptr<View>& v, size_t index) {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::insertSubview used off the main loop's thread");
  VX_ASSERT(v && v.get() != this, "View::insertSubview: null view or the view itself");
  // v may refer to an entry of a subview list that this call erases, so keep holds its own
  // reference.
  auto keep = v;
  // Captured before detaching, so the window hooks get the window the view is leaving.
  Window* oldWindow = v->window();
  if (v->superview_ == this) {
    // Restacking within this view: no moves reported.
    auto it = std::find(subviews_.begin(), subviews_.end(), v);
    size_t at = static_cast<size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // The index counts the view's old slot, so removing the view from before the target shifts the
    // target down. Example: with [A,B,C], bringing A to front passes 3; erasing A gives [B,C], the
    // index becomes 2, and A is appended to give [B,C,A].
    if (at < index) --index;
    index = std::min(index, subviews_.size());
    const View* above = index < subviews_.size() ? subviews_[index].get() : nullptr;
    subviews_.insert(subviews_.begin() + static_cast<long>(index), keep);
    // The layer goes below the layer of the view that now follows it, or on top if no view
    // follows, so sublayer order tracks subview order.
    if (above) layer_->insertSublayerBelow(v->layer_, above->layer_.get());
    else layer_->addSublayer(v->layer_);
    return;
  }
  v->willMoveToSuperview(this);
  // When moving from another superview, that superview is told first, loses its entry and is
  // marked for layout.
  if (v->superview_) {
    View* old = v->superview_;
    old->willRemoveSubview(v.get());
    old->subviews_.erase(std::find(old->subviews_.begin(), old->subviews_.end(), v));
    old->setNeedsLayout();
  }
  // Out-of-range indexes clamp to the end, which addSubview relies on when it passes size + 1.
  index = std::min(index, subviews_.size());
  const View* above = index < subviews_.size() ? subviews_[index].get() : nullptr;
  subviews_.insert(subviews_.begin() + static_cast<long>(index), keep);
  v->superview_ = this;
  if (above) layer_->insertSublayerBelow(v->layer_, above->layer_.get());
  else layer_->addSublayer(v->layer_);
  // Window hooks run after the view is in place, so window() already answers with the new window.
  v->moveToWindow(oldWindow, window());
  v->didMoveToSuperview();
  didAddSubview(v.get());
  setNeedsLayout();
  v->setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& v) { insertSubview(v, subviews_.size() + 1); }

void View::insertSubviewAbove(const std::shared_ptr<View>& v, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
  // An unknown sibling puts the view on top here; in insertSubviewBelow it puts the view at the
  // back.
  insertSubview(v, it == subviews_.end() ? subviews_.size() + 1 : size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& v, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
  insertSubview(v, it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::bringSubviewToFront(const View* v) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == v; });
  if (it == subviews_.end()) return;
  // keep copies the pointer because *it refers into subviews_, which insertSubview erases from.
  auto keep = *it;
  insertSubview(keep, subviews_.size());
}

void View::sendSubviewToBack(const View* v) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == v; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  insertSubview(keep, 0);
}

void View::removeFromSuperview() {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::removeFromSuperview used off the main loop's thread");
  View* parent = superview_;
  if (!parent) return;
  // Holds the view alive while the parent erases its owning pointer; being in subviews_ means a
  // shared_ptr owns it, which shared_from_this requires.
  auto keep = shared_from_this();
  Window* oldWindow = window();
  // The will-hooks run before the tree changes. Window moves and didMoveToSuperview run after,
  // when superview() is already null.
  willMoveToSuperview(nullptr);
  parent->willRemoveSubview(this);
  parent->subviews_.erase(std::find(parent->subviews_.begin(), parent->subviews_.end(), keep));
  superview_ = nullptr;
  layer_->removeFromSuperlayer();
  moveToWindow(oldWindow, nullptr);
  didMoveToSuperview();
  parent->setNeedsLayout();
}

View* View::viewWithTag(long tag) {
  // Pre-order search where the first match wins; untagged views have tag 0, so viewWithTag(0) can
  // return this view itself.
  if (tag_ == tag) return this;
  for (auto& s : subviews_)
    if (View* v = s->viewWithTag(tag)) return v;
  return nullptr;
}

// A view counts as its own descendant; a null view gives false.
bool View::isDescendantOfView(const View* v) const {
  for (const View* p = this; p; p = p->superview_)
    if (p == v) return true;
  return false;
}

void View::setNeedsLayout() {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::setNeedsLayout used off the main loop's thread");
  // The flag stays set when the view has no window, so a later layoutIfNeeded still lays it out.
  needsLayout_ = true;
  if (Window* w = window()) w->scheduleLayout();
}

void View::layoutIfNeeded() {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::layoutIfNeeded used off the main loop's thread");
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  // Copy: layout may change the tree.
  auto subs = subviews_;
  for (auto& s : subs)
    if (s->superview_ == this) s->layoutIfNeeded();
}

// By default this reports the current size, so sizeToFit changes nothing unless a subclass
// overrides it.
Size View::sizeThatFits(Size) const { return bounds().size; }

// Keeps the frame's origin and applies the fitted size.
void View::sizeToFit() {
  Size s = sizeThatFits(bounds().size);
  Rect f = frame();
  setFrame(Rect(f.origin, s));
}

void View::draw(GraphicsContext&, const Rect&) {}

void View::drawLayer(Layer& layer, GraphicsContext& gc) {
  (void)layer;
  // Always asks for the whole bounds, whichever layer made the call.
  draw(gc, bounds());
}

View* View::hitTest(Point p, const Event* event) {
  // A hidden, non-interactive or nearly transparent view hides its whole subtree from touches. A
  // point outside the bounds also skips the subviews, even ones that extend past those bounds.
  if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
  if (!pointInside(p, event)) return nullptr;
  // The last subview is frontmost, so it is tried first.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View* s = it->get();
    // Maps the point into the subview's space by inverting the subview's model placement in this
    // layer, so animations in flight do not move the hit areas.
    Point q = s->layer_->model().toSuperlayer().inverted().apply(p);
    if (View* hit = s->hitTest(q, event)) return hit;
  }
  return this;
}

bool View::pointInside(Point p, const Event*) const { return bounds().contains(p); }

Point View::convertPointTo(Point p, const View* view) const {
  return layer_->convertPointTo(p, view ? view->layer_.get() : nullptr);
}

Point View::convertPointFrom(Point p, const View* view) const {
  return layer_->convertPointFrom(p, view ? view->layer_.get() : nullptr);
}

Rect View::convertRectTo(const Rect& r, const View* view) const {
  // Maps through the shared root: from this view to the root, then from the root into the target
  // view. A null view leaves the rect in root coordinates.
  AffineTransform toRoot = layer_->transformToAncestor(nullptr);
  AffineTransform fromRoot = view ? view->layer_->transformToAncestor(nullptr).inverted() : AffineTransform();
  return toRoot.concat(fromRoot).apply(r);
}

Rect View::convertRectFrom(const Rect& r, const View* view) const {
  // With a source view, that view converts into this one; without one, the rect is taken from root
  // coordinates.
  return view ? view->convertRectTo(r, this) : layer_->transformToAncestor(nullptr).inverted().apply(r);
}

Point View::convertPointFromWindow(Point p) const { return layer_->convertPointFrom(p, nullptr); }

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
  VX_ASSERT(g != nullptr, "View::addGestureRecognizer: null recogniser");
  VX_ASSERT_OWNER(isMainLoopThread(), "View::addGestureRecognizer used off the main loop's thread");
  // A recogniser belongs to one view at a time, so it leaves its old view, even when that is this
  // view, before being appended.
  if (View* old = g->view()) old->removeGestureRecognizer(g.get());
  recognizers_.push_back(g);
  g->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
  VX_ASSERT_OWNER(isMainLoopThread(), "View::removeGestureRecognizer used off the main loop's thread");
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& r) { return r.get() == g; });
  if (it == recognizers_.end()) return;
  (*it)->setView(nullptr);
  recognizers_.erase(it);
}

Responder* View::nextResponder() const {
  // The controller of a root view comes first; the controller's own nextResponder then returns
  // this view's superview.
  if (controller_) return controller_;
  return superview_;
}

}  // namespace plat

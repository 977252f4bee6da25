/*
 * Keeps a layer's model state and its tree of sublayers, and runs its animations. It draws the
 * backing store of layers that draw their own content. Key paths read and write single
 * `LayerState` fields, so property animations and the cached presentation state can apply values
 * by name. Tree edits, size and visibility changes, and animation changes report damage to
 * `LayerDamage`, whole-screen or contents-only. Coordinate conversions walk up the tree through
 * each layer's `toSuperlayer` into root space. Mutators expect the main loop's thread.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <cairo.h>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/LayerDamage.h"

namespace plat {

namespace {

// For a uniform scale s with rotation θ, m11 = s·cosθ and m12 = s·sinθ, so this gives s. For
// example, scale 2 turned 90° has m11 0 and m12 2, giving 2.
double uniformScale(const Transform3D& t) { return std::sqrt(t.m11 * t.m11 + t.m12 * t.m12); }
// The same two entries give the rotation: atan2(2, 0) is π/2 for the example above.
double rotationZ(const Transform3D& t) { return std::atan2(t.m12, t.m11); }

}  // namespace

AnimationValue LayerState::value(const std::string& k) const {
  if (k == "position") return position;
  if (k == "position.x") return position.x;
  if (k == "position.y") return position.y;
  if (k == "bounds") return bounds;
  if (k == "bounds.size") return bounds.size;
  if (k == "bounds.origin") return bounds.origin;
  if (k == "bounds.size.width") return bounds.size.width;
  if (k == "bounds.size.height") return bounds.size.height;
  if (k == "anchorPoint") return anchorPoint;
  if (k == "zPosition") return zPosition;
  if (k == "opacity") return opacity;
  if (k == "transform") return transform;
  if (k == "transform.scale") return uniformScale(transform);
  if (k == "transform.scale.x") return transform.m11;
  if (k == "transform.scale.y") return transform.m22;
  if (k == "transform.rotation" || k == "transform.rotation.z") return rotationZ(transform);
  if (k == "transform.translation.x") return transform.m41;
  if (k == "transform.translation.y") return transform.m42;
  if (k == "backgroundColor") return backgroundColor;
  if (k == "cornerRadius") return cornerRadius;
  if (k == "borderWidth") return borderWidth;
  if (k == "borderColor") return borderColor;
  if (k == "shadowOpacity") return shadowOpacity;
  // Unknown key paths assert and read as 0.
  VX_ASSERT(false, "Layer: unknown animatable key path");
  return 0.0;
}

void LayerState::setValue(const std::string& k, const AnimationValue& v) {
  // A value of the wrong alternative for its key makes std::get throw std::bad_variant_access.
  auto num = [&] { return std::get<double>(v); };
  if (k == "position") position = std::get<Point>(v);
  else if (k == "position.x") position.x = num();
  else if (k == "position.y") position.y = num();
  else if (k == "bounds") bounds = std::get<Rect>(v);
  else if (k == "bounds.size") bounds.size = std::get<Size>(v);
  else if (k == "bounds.origin") bounds.origin = std::get<Point>(v);
  else if (k == "bounds.size.width") bounds.size.width = num();
  else if (k == "bounds.size.height") bounds.size.height = num();
  else if (k == "anchorPoint") anchorPoint = std::get<Point>(v);
  else if (k == "zPosition") zPosition = num();
  else if (k == "opacity") opacity = num();
  else if (k == "transform") transform = std::get<Transform3D>(v);
  else if (k == "transform.scale") transform = Transform3D::makeRotation(rotationZ(transform), 0, 0, 1).scaled(num(), num(), num());
  else if (k == "transform.scale.x") transform.m11 = num();
  else if (k == "transform.scale.y") transform.m22 = num();
  else if (k == "transform.rotation" || k == "transform.rotation.z")
    transform = Transform3D::makeScale(uniformScale(transform), uniformScale(transform), 1).concat(Transform3D::makeRotation(num(), 0, 0, 1));
  else if (k == "transform.translation.x") transform.m41 = num();
  else if (k == "transform.translation.y") transform.m42 = num();
  else if (k == "backgroundColor") backgroundColor = std::get<Color>(v);
  else if (k == "cornerRadius") cornerRadius = num();
  else if (k == "borderWidth") borderWidth = num();
  else if (k == "borderColor") borderColor = std::get<Color>(v);
  else if (k == "shadowOpacity") shadowOpacity = num();
  else VX_ASSERT(false, "Layer: unknown animatable key path");
}

// Moves the anchor to the origin, applies the flattened transform, then moves to `position`. For
// bounds (0,0,100,50), anchor (0.5,0.5), position (200,100) and identity, the frame is
// (150,75,100,50).
AffineTransform LayerState::toSuperlayer() const {
  double ax = bounds.origin.x + anchorPoint.x * bounds.size.width;
  double ay = bounds.origin.y + anchorPoint.y * bounds.size.height;
  return AffineTransform::translation(-ax, -ay)
      .concat(transform.flattened())
      .concat(AffineTransform::translation(position.x, position.y));
}

Rect LayerState::frame() const { return toSuperlayer().apply(bounds); }

Layer::~Layer() {
  // Children outlive their parent here, so their back pointers are cleared first.
  for (auto& s : sublayers_) s->superlayer_ = nullptr;
}

void Layer::setBounds(const Rect& r) {
  VX_ASSERT_OWNER(isMainLoopThread(), "Layer::setBounds used off the main loop's thread");
  if (r == model_.bounds) return;
  // Only a size change needs a redraw, and only for layers that draw their own content.
  if (r.size != model_.bounds.size && drawsContent_) needsDisplay_ = true;
  model_.bounds = r;
  LayerDamage::shared().invalidateAll();
}

void Layer::setContents(std::shared_ptr<Image> image) {
  VX_ASSERT_OWNER(isMainLoopThread(), "Layer::setContents used off the main loop's thread");
  if (!image && !contents_) return;
  const bool sameSize = image && contents_ && image->width() == contents_->width() &&
                        image->height() == contents_->height() && image->scale() == contents_->scale();
  // The same pixel size, or a stretch-to-fill gravity, covers the same area. Only the contents
  // region is damaged then; otherwise the whole screen is.
  const bool inPlace = sameSize || gravity_ == ContentsGravity::Resize;
  contents_ = std::move(image);
  if (inPlace) LayerDamage::shared().invalidateContents(*this);
  else LayerDamage::shared().invalidateAll();
}

void Layer::setHidden(bool h) {
  VX_ASSERT_OWNER(isMainLoopThread(), "Layer::setHidden used off the main loop's thread");
  if (h == hidden_) return;
  hidden_ = h;
  // A leaf without a mask affects only its own area.
  if (sublayers_.empty() && !mask_) LayerDamage::shared().invalidateContents(*this);
  else LayerDamage::shared().invalidateAll();
}

void Layer::setFrame(const Rect& r) {
  VX_ASSERT_OWNER(isMainLoopThread(), "Layer::setFrame used off the main loop's thread");
  // The bounds size that the transform maps onto the frame's size: exact for
  // scales, flips and quarter turns, which is what frames are used with.
  Size size = r.size;
  // A bounds size, once transformed, must give the frame's size. A 2× scale and frame size 200×100
  // give bounds 100×50; a quarter turn swaps width and height, and fabs drops the sign a flip or
  // turn leaves.
  const Transform3D& t = model_.transform;
  if (!t.isIdentity()) {
    AffineTransform lin = t.flattened();
    lin.tx = lin.ty = 0;
    AffineTransform inv = lin.inverted();
    Size s = inv.apply(r.size);
    size = {std::fabs(s.width), std::fabs(s.height)};
  }
  Rect b = model_.bounds;
  b.size = size;
  setBounds(b);
  // Place the anchor so that the derived frame starts at r.origin.
  LayerState probe = model_;
  probe.position = {0, 0};
  Rect f = probe.frame();
  setPosition({r.origin.x - f.origin.x, r.origin.y - f.origin.y});
}

const std::shared_ptr<Image>& Layer::displayIfNeeded() {
  if (!drawsContent_) {
    backing_.reset();
    return backing_;
  }
  // Sides beyond an int (or NaN) are beyond any surface; they fail below.
  auto pixels = [](double v) { return v > 0 ? static_cast<int>(std::min(std::ceil(v), double(INT_MAX))) : 0; };
  int w = pixels(model_.bounds.size.width * contentsScale_);
  int h = pixels(model_.bounds.size.height * contentsScale_);
  // A backing of another pixel size is stale even without an explicit request.
  if (backing_ && (backing_->width() != w || backing_->height() != h)) needsDisplay_ = true;
  if (!needsDisplay_) return backing_;
  needsDisplay_ = false;
  backing_.reset();
  if (w <= 0 || h <= 0) return backing_;
  auto target = Image::tryCreate(w, h, contentsScale_);
  if (!target) {
    // Not redrawn until the size changes or the layer asks again, so this is said once.
    logf("Layer: no backing store of %d x %d can be made; the layer's drawing is left out", w, h);
    return backing_;
  }
  GraphicsContext gc(target);
  // Drawing uses bounds coordinates, so the bounds origin maps to the backing's top-left pixel.
  gc.translate(-model_.bounds.origin.x, -model_.bounds.origin.y);
  drawInContext(gc);
  backing_ = gc.target();
  return backing_;
}

void Layer::renderInContext(GraphicsContext& gc) {
  // Composites this layer as it looks now on the main loop's clock.
  gc.drawCustom([&](cairo_t* cr) { Compositor::drawContents(cr, *this, RunLoop::main().now()); });
}

void Layer::drawInContext(GraphicsContext& gc) {
  if (delegate_) delegate_->drawLayer(*this, gc);
}

void Layer::detach(size_t index) {
  // `index` must be a valid position; callers look it up first.
  sublayers_[index]->superlayer_ = nullptr;
  sublayers_.erase(sublayers_.begin() + static_cast<long>(index));
  LayerDamage::shared().invalidateAll();
}

size_t Layer::indexOfSublayer(const Layer* l) const {
  for (size_t i = 0; i < sublayers_.size(); ++i)
    if (sublayers_[i].get() == l) return i;
  // Returns the count when the layer is not a child, which callers treat as not found.
  return sublayers_.size();
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& l, size_t index) {
  VX_ASSERT(l && l.get() != this, "Layer::insertSublayer: null layer or the layer itself");
  VX_ASSERT_OWNER(isMainLoopThread(), "Layer::insertSublayer used off the main loop's thread");
  // The extra reference keeps the layer alive while its old parent lets go.
  auto keep = l;  // may be held only by its old parent
  if (l->superlayer_) {
    Layer* old = l->superlayer_;
    size_t at = old->indexOfSublayer(l.get());
    // Removing from this same list shifts later positions down one. Moving A in [A,B,C] above B
    // asks for 2 and lands at 1, giving [B,A,C].
    if (old == this && at < index) --index;
    old->detach(at);
  }
  // Out-of-range indexes clamp to the end, which is how `addSublayer` appends.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<long>(index), keep);
  keep->superlayer_ = this;
  LayerDamage::shared().invalidateAll();
}

void Layer::addSublayer(const std::shared_ptr<Layer>& l) { insertSublayer(l, sublayers_.size() + 1); }

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& l, const Layer* sibling) {
  size_t i = indexOfSublayer(sibling);
  // An unknown sibling puts the layer on top.
  insertSublayer(l, i < sublayers_.size() ? i + 1 : sublayers_.size() + 1);
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& l, const Layer* sibling) {
  size_t i = indexOfSublayer(sibling);
  // An unknown sibling puts the layer at the bottom.
  insertSublayer(l, i < sublayers_.size() ? i : 0);
}

void Layer::removeFromSuperlayer() {
  VX_ASSERT_OWNER(isMainLoopThread(), "Layer::removeFromSuperlayer used off the main loop's thread");
  if (!superlayer_) return;
  // The parent may hold the only reference, so one is kept until detaching ends.
  auto keep = shared_from_this();
  superlayer_->detach(superlayer_->indexOfSublayer(this));
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
  VX_ASSERT(animation != nullptr, "Layer::addAnimation: null animation");
  VX_ASSERT_OWNER(isMainLoopThread(), "Layer::addAnimation used off the main loop's thread");
  RunLoop& loop = RunLoop::main();
  // The layer runs its own copy; a begin time of 0 means now.
  std::shared_ptr<Animation> copy = animation->clone();
  if (copy->beginTime() == 0) copy->setBeginTime(loop.now());
  if (!key.empty()) removeAnimationForKey(key);
  // A transition fades from a snapshot of the layer as it looks when added.
  if (dynamic_cast<TransitionAnimation*>(copy.get())) fadeFrom_[copy.get()] = Compositor::snapshot(*this, loop.now());
  animations_.emplace_back(key, copy);
  LayerDamage::shared().invalidateAll();
  double end = copy->endTime();
  if (std::isfinite(end)) {
    const Animation* id = copy.get();
    // The end is announced on the loop through a weak reference to the layer. The animation is
    // identified by the copy's pointer, so an animation removed earlier is not found then.
    loop.performAfter<Layer>(std::max(0.0, end - loop.now()), weak_from_this(),
                             [id](Layer& l) { l.animationEnded(id); });
  }
}

void Layer::animationEnded(const Animation* animation) {
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](auto& e) { return e.second.get() == animation; });
  if (it == animations_.end()) return;  // removed before its end
  std::shared_ptr<Animation> a = it->second;
  // An animation kept after completion stays in the list and keeps its snapshot.
  if (a->isRemovedOnCompletion()) {
    animations_.erase(it);
    fadeFrom_.erase(a.get());
  }
  // Its last frame (or the model it hands back to) is shown once more.
  LayerDamage::shared().invalidateAll();
  a->notifyStop(true);
}

namespace {
// The phone reports removals after the current pass, not inside the call.
void reportRemoved(std::shared_ptr<Animation> a) {
  // Posted to the loop, so a stop handler never runs inside the removal call.
  RunLoop::main().post([a] { a->notifyStop(false); });
}
// An animation that already ran to its end (kept by removedOnCompletion =
// false) has reported; removing it later reports nothing.
bool stillRunning(const Animation& a) { return RunLoop::main().now() < a.endTime(); }
}  // namespace

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
  for (const auto& [k, a] : animations_)
    if (k == key && !key.empty()) return a;
  return nullptr;
}

void Layer::removeAnimationForKey(const std::string& key) {
  VX_ASSERT_OWNER(isMainLoopThread(), "Layer::removeAnimationForKey used off the main loop's thread");
  for (auto it = animations_.begin(); it != animations_.end(); ++it) {
    if (it->first == key) {
      auto a = it->second;
      animations_.erase(it);
      fadeFrom_.erase(a.get());
      LayerDamage::shared().invalidateAll();
      // Only the first animation under the key is removed, and it is reported only if it had not
      // yet ended.
      if (stillRunning(*a)) reportRemoved(a);
      return;
    }
  }
}

void Layer::removeAllAnimations() {
  VX_ASSERT_OWNER(isMainLoopThread(), "Layer::removeAllAnimations used off the main loop's thread");
  // The list is taken out first, so reports work on it while the layer's list is empty.
  auto all = std::move(animations_);
  animations_.clear();
  if (!all.empty()) LayerDamage::shared().invalidateAll();
  fadeFrom_.clear();
  for (auto& [k, a] : all)
    if (stillRunning(*a)) reportRemoved(a);
}

bool Layer::hasAnimationRunningAt(double time) const {
  // Animations kept past their end do not count as running.
  return std::any_of(animations_.begin(), animations_.end(), [&](const auto& e) { return time < e.second->endTime(); });
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [k, a] : animations_)
    if (!k.empty()) keys.push_back(k);
  return keys;
}

std::optional<Layer::Fade> Layer::transitionAt(double time) const {
  for (const auto& [k, a] : animations_) {
    auto it = fadeFrom_.find(a.get());
    if (it == fadeFrom_.end()) continue;
    auto f = a->progressAt(time);
    // The first transition still short of full progress supplies the snapshot and the fraction
    // faded.
    if (f && *f < 1) return Fade{it->second, *f};
  }
  return std::nullopt;
}

LayerState Layer::presentation() const { return presentationAt(RunLoop::main().now()); }

LayerState Layer::presentationAt(double time) const {
  if (animations_.empty()) return model_;
  // Up to two computed states are kept per time and damage generation. A repeated query in the
  // same frame reuses one until that counter changes.
  const uint64_t generation = LayerDamage::shared().generation();
  for (const KeptPresentation& k : kept_)
    if (k.time == time && k.generation == generation) return k.state;
  LayerState s = model_;
  for (const auto& [k, a] : animations_) {
    auto* pa = dynamic_cast<const PropertyAnimation*>(a.get());
    if (!pa) continue;
    auto f = pa->progressAt(time);
    if (!f) continue;
    // Animations apply in the order added. Each starts from the value the earlier ones left, with
    // the model as the base.
    s.setValue(pa->keyPath(), pa->valueAt(*f, s.value(pa->keyPath())));
  }
  // The older of the two goes.
  if (kept_.size() < 2) kept_.push_back({time, generation, s});
  else {
    kept_[0] = std::move(kept_[1]);
    kept_[1] = {time, generation, s};
  }
  return s;
}

AffineTransform Layer::transformToAncestor(const Layer* ancestor) const {
  AffineTransform t;
  // Each step maps into the parent's space; a null ancestor goes all the way to root space.
  for (const Layer* l = this; l && l != ancestor; l = l->superlayer_) t = t.concat(l->model_.toSuperlayer());
  return t;
}

Layer* Layer::hitTest(Point p) {
  if (hidden_) return nullptr;
  // `p` is in the superlayer's coordinates. The test uses the model, not the animated presentation
  // state.
  Point local = model_.toSuperlayer().inverted().apply(p);
  if (!containsPoint(local)) return nullptr;
  // Later sublayers are drawn on top, so they are tried first.
  for (auto it = sublayers_.rbegin(); it != sublayers_.rend(); ++it)
    if (Layer* hit = (*it)->hitTest(local)) return hit;
  return this;
}

Point Layer::convertPointTo(Point p, const Layer* other) const {
  // Both conversions pass through root space, so any two layers of the same tree can be related.
  Point root = transformToAncestor(nullptr).apply(p);
  if (!other) return root;
  return other->transformToAncestor(nullptr).inverted().apply(root);
}

Point Layer::convertPointFrom(Point p, const Layer* other) const {
  Point root = other ? other->transformToAncestor(nullptr).apply(p) : p;
  return transformToAncestor(nullptr).inverted().apply(root);
}

}  // namespace plat

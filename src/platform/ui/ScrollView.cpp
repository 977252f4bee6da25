/*
 * Scrolls by moving the view's bounds origin over the content area. While a finger drags,
 * handlePan sets the offset directly. On release it either aims an ease at a page or starts a
 * momentum glide, and then starts a display link. step runs on each frame of that link. It eases
 * from animFrom_ to animTo_ while animating_ is set, or moves the offset by a decaying velocity
 * while only decelerating_ is set. When neither flag is set, step stops the link, so the two flags
 * are the state that handlePan, setContentOffset and step share.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace plat {

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
  pan_ = std::make_shared<PanGestureRecognizer>();
  // The target captures a raw this, so the recogniser must not outlive the view.
  pan_->addTarget(this, [this](GestureRecognizer&) { handlePan(); });
  addGestureRecognizer(pan_);
}

// Invalidating the link stops it from firing for a view that is being destroyed.
ScrollView::~ScrollView() { stopLink(); }

// For example, content 320 x 1000 in bounds 320 x 568 gives (0, 432); content smaller than the
// bounds gives 0 on that axis.
Point ScrollView::maxContentOffset() const {
  return {std::max(0.0, contentSize_.width - bounds().width()), std::max(0.0, contentSize_.height - bounds().height())};
}

Point ScrollView::clamped(Point p) const {
  Point m = maxContentOffset();
  return {std::clamp(p.x, 0.0, m.x), std::clamp(p.y, 0.0, m.y)};
}

void ScrollView::setContentOffset(Point p) {
  Rect b = bounds();
  // step calls this on every frame, so an unchanged offset returns early and skips layout and the
  // delegate call.
  if (b.origin == p) return;
  b.origin = p;
  setBounds(b);
  // Subclasses (the table) place what has come into sight.
  setNeedsLayout();
  // The delegate runs after the bounds change, so it reads the new offset.
  if (delegate_) delegate_->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point p, bool animated) {
  if (!animated) {
    // Only animating_ is cleared here; an active glide keeps decelerating_ and continues from the
    // new offset.
    animating_ = false;
    setContentOffset(p);
    return;
  }
  animFrom_ = contentOffset();
  animTo_ = p;
  animStart_ = RunLoop::main().now();
  animating_ = true;
  // With decelerating_ false, the end of this ease is reported as
  // scrollViewDidEndScrollingAnimation.
  decelerating_ = false;
  startLink();
}

void ScrollView::setScrollEnabled(bool e) {
  scrollEnabled_ = e;
  // Disabling the pan stops drags only; an animated setContentOffset still scrolls.
  pan_->setEnabled(e);
}

void ScrollView::handlePan() {
  switch (pan_->state()) {
    case GestureState::Began:
      // A new drag halts any ease or glide. The link stays alive until the next step finds both
      // flags clear and stops it.
      animating_ = decelerating_ = false;
      dragging_ = true;
      dragStartOffset_ = contentOffset();
      if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
      // Falls through so the press applies its translation at once.
      [[fallthrough]];
    case GestureState::Changed: {
      // The translation is measured in the superview because the scroll view's own coordinates
      // move as its offset changes.
      Point t = pan_->translationInView(superview());
      Point wanted{dragStartOffset_.x - t.x, dragStartOffset_.y - t.y};
      Point m = maxContentOffset();
      // Only axes with room scroll; past the ends the content follows at half speed.
      auto axis = [&](double v, double max, double size, double content) {
        if (content <= size && !bounces_) return 0.0;
        if (v < 0) return bounces_ ? v / 2 : 0.0;
        if (v > max) return bounces_ ? max + (v - max) / 2 : max;
        return v;
      };
      setContentOffset({axis(wanted.x, m.x, bounds().width(), contentSize_.width),
                        axis(wanted.y, m.y, bounds().height(), contentSize_.height)});
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      dragging_ = false;
      Point v = pan_->velocityInView(superview());
      // The velocity is negated into offset terms: a finger moving down by +v lowers the offset.
      velocity_ = {-v.x, -v.y};
      if (paging_) {
        // Settle on the page the glide points to.
        Point o = contentOffset();
        double pw = bounds().width(), ph = bounds().height();
        auto page = [](double off, double vel, double size) {
          double p = off / size;
          // Above 200 pt/s the glide picks the next page, below -200 the previous one, and
          // otherwise the nearest. For example, offset 400 with width 320 gives p = 1.25; at
          // velocity 300 this is ceil 2, so 640, and at velocity 0 it is round 1, so 320.
          return std::round(vel > 200 ? std::ceil(p) : vel < -200 ? std::floor(p) : std::round(p)) * size;
        };
        animFrom_ = o;
        animTo_ = clamped({pw > 0 ? page(o.x, velocity_.x, pw) : 0, ph > 0 ? page(o.y, velocity_.y, ph) : 0});
        animStart_ = RunLoop::main().now();
        animating_ = true;
        // Setting decelerating_ makes step report scrollViewDidEndDecelerating when this page ease
        // ends.
        decelerating_ = true;
      } else {
        // The view glides when it is faster than 20 pt/s, or when a rubber-banded offset lies
        // outside range and must spring back.
        decelerating_ = std::hypot(velocity_.x, velocity_.y) > 20 || contentOffset() != clamped(contentOffset());
      }
      // This anchors the first dt of the glide to the moment of release.
      lastStep_ = RunLoop::main().now();
      if (delegate_) delegate_->scrollViewDidEndDragging(*this, decelerating_);
      if (decelerating_) startLink();
      break;
    }
    default:
      break;
  }
}

void ScrollView::startLink() {
  if (link_) return;
  // The weak pointer keeps the link from holding the view alive; a view that is already gone is
  // simply skipped.
  std::weak_ptr<View> self = weak_from_this();
  link_ = DisplayLink::create([self](DisplayLink&) {
    if (auto s = std::static_pointer_cast<ScrollView>(self.lock())) s->step();
  });
  link_->addToRunLoop(RunLoop::main());
}

void ScrollView::stopLink() {
  if (link_) link_->invalidate();
  link_.reset();
}

void ScrollView::step() {
  double now = RunLoop::main().now();
  if (animating_) {
    // The cubic ease-out reaches 0.875 of the distance at t = 0.5.
    double t = std::min(1.0, (now - animStart_) / kAnimationDuration);
    double e = 1 - (1 - t) * (1 - t) * (1 - t);  // ease out
    setContentOffset({animFrom_.x + (animTo_.x - animFrom_.x) * e, animFrom_.y + (animTo_.y - animFrom_.y) * e});
    if (t >= 1) {
      animating_ = false;
      stopLink();
      if (decelerating_) {
        decelerating_ = false;
        if (delegate_) delegate_->scrollViewDidEndDecelerating(*this);
      } else if (delegate_) {
        delegate_->scrollViewDidEndScrollingAnimation(*this);
      }
    }
    return;
  }
  // The link stops itself once there is nothing left to move.
  if (!decelerating_) {
    stopLink();
    return;
  }
  double dt = now - lastStep_;
  lastStep_ = now;
  // Decay is per millisecond. At 1/60 s, keep = 0.998^16.67 ≈ 0.967.
  double keep = std::pow(kDecelerationRate, dt * 1000);
  Point o = contentOffset();
  // The position advances by the velocity before that velocity decays.
  Point next{o.x + velocity_.x * dt, o.y + velocity_.y * dt};
  velocity_ = {velocity_.x * keep, velocity_.y * keep};
  Point c = clamped(next);
  // The glide turns into an ease when the next position leaves range or the speed drops under 10
  // pt/s. decelerating_ stays set, so the end is reported as decelerating.
  if (c != next || std::hypot(velocity_.x, velocity_.y) < 10) {
    // Out of range or slow: ease back inside (or stop where it is).
    animFrom_ = next;
    animTo_ = c;
    animStart_ = now;
    animating_ = true;
    // Both branches show next; the ease toward c starts on the following frame.
    setContentOffset(c == next ? c : next);
    return;
  }
  setContentOffset(next);
}

}  // namespace plat

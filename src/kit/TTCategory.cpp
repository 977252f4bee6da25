/*
 * Implements the frame accessors by reading the whole frame and writing it back through two
 * helpers that accept null, so each setter changes only its own value and keeps the rest. The
 * position sums walk up the superview chain, adding each view's frame origin. The screen-view sums
 * also subtract the content offset of every scroll view met on the way.
 */
#include "kit/TTCategory.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace kit {

namespace {

// A null view reads as an empty rectangle, so every getter built on this returns 0 or a zero point
// or size.
plat::Rect frameOf(const plat::View* v) { return v ? v->frame() : plat::Rect(); }

void setFrameOf(plat::View* v, double x, double y, double w, double h) {
  if (v) v->setFrame(plat::Rect(x, y, w, h));
}

// Only scroll views contribute an offset; any other view, or null, gives a zero point.
plat::Point scrollOffsetOf(const plat::View* v) {
  auto* scroll = dynamic_cast<const plat::ScrollView*>(v);
  return scroll ? scroll->contentOffset() : plat::Point{};
}

}  // namespace

double left(const plat::View* v) { return frameOf(v).x(); }
double top(const plat::View* v) { return frameOf(v).y(); }
// x plus width: a frame at x 10 with width 50 gives a right edge of 60.
double right(const plat::View* v) { return frameOf(v).x() + frameOf(v).width(); }
double bottom(const plat::View* v) { return frameOf(v).y() + frameOf(v).height(); }
double width(const plat::View* v) { return frameOf(v).width(); }
double height(const plat::View* v) { return frameOf(v).height(); }
plat::Point origin(const plat::View* v) { return frameOf(v).origin; }
plat::Size size(const plat::View* v) { return frameOf(v).size; }
// The centre getters read the view's own centre, not its frame.
double centerX(const plat::View* v) { return v ? v->center().x : 0; }
double centerY(const plat::View* v) { return v ? v->center().y : 0; }

void setLeft(plat::View* v, double x) {
  const plat::Rect f = frameOf(v);
  setFrameOf(v, x, f.y(), f.width(), f.height());
}

void setTop(plat::View* v, double y) {
  const plat::Rect f = frameOf(v);
  setFrameOf(v, f.x(), y, f.width(), f.height());
}

// Moves the view so its right edge lands on `right` and keeps its width: right 100 with width 40
// puts x at 60.
void setRight(plat::View* v, double right) {
  const plat::Rect f = frameOf(v);
  setFrameOf(v, right - f.width(), f.y(), f.width(), f.height());
}

void setBottom(plat::View* v, double bottom) {
  const plat::Rect f = frameOf(v);
  setFrameOf(v, f.x(), bottom - f.height(), f.width(), f.height());
}

void setWidth(plat::View* v, double width) {
  const plat::Rect f = frameOf(v);
  setFrameOf(v, f.x(), f.y(), width, f.height());
}

void setHeight(plat::View* v, double height) {
  const plat::Rect f = frameOf(v);
  setFrameOf(v, f.x(), f.y(), f.width(), height);
}

void setOrigin(plat::View* v, plat::Point origin) {
  const plat::Rect f = frameOf(v);
  setFrameOf(v, origin.x, origin.y, f.width(), f.height());
}

void setSize(plat::View* v, plat::Size size) {
  const plat::Rect f = frameOf(v);
  setFrameOf(v, f.x(), f.y(), size.width, size.height);
}

// The centre setters read the current centre and replace one coordinate; a null view is ignored.
void setCenterX(plat::View* v, double x) {
  if (v) v->setCenter({x, v->center().y});
}

void setCenterY(plat::View* v, double y) {
  if (v) v->setCenter({v->center().x, y});
}

double ttScreenX(const plat::View* v) {
  double x = 0;
  // The loop ends at the first null superview, so the topmost view's own left is counted too.
  for (; v; v = v->superview()) x += left(v);
  return x;
}

double ttScreenY(const plat::View* v) {
  double y = 0;
  for (; v; v = v->superview()) y += top(v);
  return y;
}

double screenViewX(const plat::View* v) {
  double x = 0;
  // A view's own scroll offset counts as well: a view at left 30 inside a scroll view at left 0
  // scrolled by 100 sums to 30 + (0 - 100) = -70.
  for (; v; v = v->superview()) x += left(v) - scrollOffsetOf(v).x;
  return x;
}

double screenViewY(const plat::View* v) {
  double y = 0;
  for (; v; v = v->superview()) y += top(v) - scrollOffsetOf(v).y;
  return y;
}

// Only the position is summed up the chain; width and height are the view's own frame size.
plat::Rect screenFrame(const plat::View* v) { return plat::Rect(screenViewX(v), screenViewY(v), width(v), height(v)); }

// Each pass removes the current last subview, and the loop runs until the list is empty.
void removeAllSubviews(plat::View* v) {
  while (v && !v->subviews().empty()) v->subviews().back()->removeFromSuperview();
}

}  // namespace kit

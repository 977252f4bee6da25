#pragma once
// Frame accessors for views: single edges, centres and sizes of a view's
// frame (in its superview's space), sums of positions up the superview
// chain, and emptying a view of subviews. Every setter keeps what it does
// not name. A null view reads as 0 (or a zero point or size) and ignores
// writes. Main thread only.

#include "platform/gfx/Geometry.h"

namespace plat {
class View;
}

namespace kit {

double left(const plat::View* v);
void setLeft(plat::View* v, double x);
double top(const plat::View* v);
void setTop(plat::View* v, double y);
double right(const plat::View* v);
void setRight(plat::View* v, double right);
double bottom(const plat::View* v);
void setBottom(plat::View* v, double bottom);
double centerX(const plat::View* v);
void setCenterX(plat::View* v, double x);
double centerY(const plat::View* v);
void setCenterY(plat::View* v, double y);
double width(const plat::View* v);
void setWidth(plat::View* v, double width);
double height(const plat::View* v);
void setHeight(plat::View* v, double height);
plat::Point origin(const plat::View* v);
void setOrigin(plat::View* v, plat::Point origin);
plat::Size size(const plat::View* v);
void setSize(plat::View* v, plat::Size size);

// Sum of `left` (or `top`) of the view and every superview.
double ttScreenX(const plat::View* v);
double ttScreenY(const plat::View* v);
// The same sums less the content offset of every scroll view in the chain,
// the view itself included.
double screenViewX(const plat::View* v);
double screenViewY(const plat::View* v);
plat::Rect screenFrame(const plat::View* v);

// Removes the subviews from the last to the first.
void removeAllSubviews(plat::View* v);

}  // namespace kit

#include "TipPictures.h"

#include <cmath>
#include <functional>

namespace artwork {

namespace tip_pictures {

const Color kNail = Color::rgb(255, 214, 222);

// Fills the shapes `add` lays out in white over a navy outline laid under
// them: the outline shows only around the whole, not where shapes overlap.
void outlined(GraphicsContext& gc, const std::function<void()>& add, double outline) {
  gc.setLineJoin(plat::LineJoin::Round);
  gc.setStrokeColor(kNavy);
  gc.setLineWidth(outline);
  gc.beginPath();
  add();
  gc.strokePath();
  gc.setFillColor(Color::white());
  gc.beginPath();
  add();
  gc.fillPath();
}

// A pointing hand in local points, the fingertip at the origin pointing up,
// about 44 points tall.
void hand(GraphicsContext& gc) {
  outlined(
      gc,
      [&] {
        gc.addRoundedRect(Rect(-4.5, 0, 9, 26), 4.5);   // index finger
        gc.addRoundedRect(Rect(-6, 16, 22, 22), 7);     // palm
        gc.addRoundedRect(Rect(3.5, 13, 7, 10), 3.5);   // folded fingers
        gc.addRoundedRect(Rect(9.5, 15, 7, 10), 3.5);
        gc.addRoundedRect(Rect(14.5, 18.5, 6, 9), 3);
        gc.addRoundedRect(Rect(-13, 21, 12, 7.5), 3.75);  // thumb
        gc.addRoundedRect(Rect(-4, 36, 18, 8), 2);       // wrist
      },
      3);
  gc.setFillColor(kNail);
  gc.beginPath();
  gc.addRoundedRect(Rect(-2.5, 1.5, 5, 5.5), 2.5);
  gc.fillPath();
}

// One straight finger, the tip at the origin pointing up, 40 points long.
void finger(GraphicsContext& gc) {
  outlined(gc, [&] { gc.addRoundedRect(Rect(-5, 0, 10, 40), 5); }, 3);
  gc.setFillColor(kNail);
  gc.beginPath();
  gc.addRoundedRect(Rect(-3, 2, 6, 6), 3);
  gc.fillPath();
  gc.setStrokeColor(kNavy.withAlpha(0.35));
  gc.setLineWidth(1);
  gc.beginPath();
  gc.moveTo({-3, 18});
  gc.lineTo({3, 18});
  gc.strokePath();
}

// Draws `paint` with the origin moved to `at`, turned by `angle` and scaled by `k`.
void placed(GraphicsContext& gc, Point at, double angle, double k, const std::function<void()>& paint) {
  gc.save();
  gc.translate(at.x, at.y);
  gc.rotate(angle);
  gc.scale(k, k);
  paint();
  gc.restore();
}

// A gold arrow from `from` to `to` with its head at `to`.
void arrow(GraphicsContext& gc, Point from, Point to) {
  const double a = std::atan2(to.y - from.y, to.x - from.x);
  gc.setLineCap(plat::LineCap::Round);
  gc.setStrokeColor(kGold);
  gc.setLineWidth(4);
  gc.beginPath();
  gc.moveTo(from);
  gc.lineTo({to.x - 6 * std::cos(a), to.y - 6 * std::sin(a)});
  gc.strokePath();
  gc.setFillColor(kGold);
  gc.beginPath();
  gc.moveTo({to.x + 2 * std::cos(a), to.y + 2 * std::sin(a)});
  gc.lineTo({to.x - 9 * std::cos(a) - 7 * std::sin(a), to.y - 9 * std::sin(a) + 7 * std::cos(a)});
  gc.lineTo({to.x - 9 * std::cos(a) + 7 * std::sin(a), to.y - 9 * std::sin(a) - 7 * std::cos(a)});
  gc.closePath();
  gc.fillPath();
}

// The tips' card: navy glass with a gold edge inside its bounds.
void card(GraphicsContext& gc, Size s) {
  const Rect r(3, 3, s.width - 6, s.height - 6);
  gc.setFillColor(kNavy.withAlpha(0.8));
  gc.beginPath();
  gc.addRoundedRect(r, 16);
  gc.fillPath();
  gc.setStrokeColor(kGold);
  gc.setLineWidth(2.5);
  gc.beginPath();
  gc.addRoundedRect(r, 16);
  gc.strokePath();
}

}  // namespace tip_pictures

Draw slideTip() {
  using namespace tip_pictures;
  return [](GraphicsContext& gc, Size s) {
    card(gc, s);
    const double y = 26;
    // The trail the fingertip leaves, fading to the left.
    for (int i = 1; i <= 3; ++i) {
      gc.setFillColor(Color::white(1, 0.45 - 0.12 * i));
      gc.beginPath();
      gc.addEllipseInRect(Rect(s.width / 2 - 5 - 11 * i, y - 5 + 2, 10, 10));
      gc.fillPath();
    }
    arrow(gc, {s.width / 2 - 42, y + 4}, {28, y + 4});
    arrow(gc, {s.width / 2 + 42, y + 4}, {s.width - 28, y + 4});
    placed(gc, {s.width / 2, y}, -0.12, 1.1, [&] { hand(gc); });
  };
}

Draw pinchTip() {
  using namespace tip_pictures;
  return [](GraphicsContext& gc, Size s) {
    card(gc, s);
    const double y = 30;
    // Two fingers from below whose tips close in on each other.
    placed(gc, {s.width / 2 - 24, y}, 0.45, 1.1, [&] { finger(gc); });
    placed(gc, {s.width / 2 + 24, y}, -0.45, 1.1, [&] { finger(gc); });
    arrow(gc, {30, y}, {s.width / 2 - 44, y});
    arrow(gc, {s.width - 30, y}, {s.width / 2 + 44, y});
  };
}

Draw holdTip(plat::Point shutter, double radius) {
  using namespace tip_pictures;
  return [shutter, radius](GraphicsContext& gc, Size s) {
    // The dim to every edge, with a round window on the shutter.
    gc.setFillColor(kTipShade);
    gc.beginPath();
    gc.addRect(Rect(0, 0, s.width, s.height));
    gc.addEllipseInRect(Rect(shutter.x - radius, shutter.y - radius, 2 * radius, 2 * radius));
    gc.fillPath(plat::FillRule::EvenOdd);
    gc.setStrokeColor(kGold);
    gc.setLineWidth(3);
    gc.setLineDash(0, {6, 4});
    gc.beginPath();
    gc.addEllipseInRect(
        Rect(shutter.x - radius - 1.5, shutter.y - radius - 1.5, 2 * radius + 3, 2 * radius + 3));
    gc.strokePath();
    gc.setLineDash(0, {});
    // Held: short rays beside the fingertip, the finger coming from above.
    gc.setStrokeColor(Color::white());
    gc.setLineWidth(2.5);
    gc.setLineCap(plat::LineCap::Round);
    for (double a : {-0.5, 0.1, 0.7}) {
      gc.beginPath();
      gc.moveTo({shutter.x + 13 * std::cos(a), shutter.y + 13 * std::sin(a)});
      gc.lineTo({shutter.x + 21 * std::cos(a), shutter.y + 21 * std::sin(a)});
      gc.strokePath();
    }
    placed(gc, shutter, M_PI - 0.4, 1.0, [&] { hand(gc); });
  };
}

}  // namespace artwork

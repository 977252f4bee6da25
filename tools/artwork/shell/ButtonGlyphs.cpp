#include "ButtonGlyphs.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace artwork {

namespace button_glyphs {

// A bolt about 26 points tall, its middle at `c`.
void addBolt(GraphicsContext& gc, Point c, double k) {
  const Point points[] = {{3, -13}, {-7, 2}, {-1, 2}, {-4, 13}, {7, -3}, {1, -3}, {5, -13}};
  for (size_t i = 0; i < std::size(points); ++i) {
    const Point p{c.x + points[i].x * k, c.y + points[i].y * k};
    if (i == 0) gc.moveTo(p);
    else gc.lineTo(p);
  }
  gc.closePath();
}

// The bolt in gold with a thin navy edge that sets it off the gradient.
void bolt(GraphicsContext& gc, Point c, double k) {
  gc.setLineJoin(plat::LineJoin::Round);
  gc.setStrokeColor(kNavy);
  gc.setLineWidth(2);
  gc.beginPath();
  addBolt(gc, c, k);
  gc.strokePath();
  gc.setFillColor(kGold);
  gc.beginPath();
  addBolt(gc, c, k);
  gc.fillPath();
}

void torch(GraphicsContext& gc, Size s) {
  // A little below the middle: beams above and grip below share the disc.
  const Point c{s.width / 2, s.height / 2 + 1.5};
  // Beams fanning up from the head.
  gc.setStrokeColor(kGold);
  gc.setLineWidth(2);
  gc.setLineCap(plat::LineCap::Round);
  for (double a : {-0.55, 0.0, 0.55}) {
    const double up = -M_PI / 2 + a;
    gc.beginPath();
    gc.moveTo({c.x + 7 * std::cos(up), c.y - 6 + 7 * std::sin(up)});
    gc.lineTo({c.x + 10 * std::cos(up), c.y - 6 + 10 * std::sin(up)});
    gc.strokePath();
  }
  // The head, wider than the grip, lit at its face.
  gc.setFillColor(Color::white());
  gc.beginPath();
  gc.moveTo({c.x - 7, c.y - 6});
  gc.lineTo({c.x + 7, c.y - 6});
  gc.lineTo({c.x + 4, c.y + 1});
  gc.lineTo({c.x - 4, c.y + 1});
  gc.closePath();
  gc.fillPath();
  gc.setFillColor(kGold);
  gc.fillRect(Rect(c.x - 6, c.y - 8, 12, 2.5));
  // The grip with its switch.
  gc.setFillColor(Color::white());
  gc.beginPath();
  gc.addRoundedRect(Rect(c.x - 3.5, c.y + 1, 7, 13), 2);
  gc.fillPath();
  gc.setFillColor(kNavy);
  gc.fillRect(Rect(c.x - 1.5, c.y + 4, 3, 4));
}

// A turning arrow along the circle of radius `r` around `c`, from `from` to
// `to` (radians, clockwise), its head at `to`.
void turningArrow(GraphicsContext& gc, Point c, double r, double from, double to) {
  gc.setStrokeColor(Color::white());
  gc.setLineWidth(2.2);
  gc.setLineCap(plat::LineCap::Round);
  gc.beginPath();
  gc.addArc(c, r, from, to, false);
  gc.strokePath();
  const Point tip{c.x + r * std::cos(to), c.y + r * std::sin(to)};
  const double along = to + M_PI / 2;  // the direction of travel at the head
  const Point back{tip.x - 4.5 * std::cos(along), tip.y - 4.5 * std::sin(along)};
  const Point side{-std::sin(along) * 3.5, std::cos(along) * 3.5};
  gc.setFillColor(Color::white());
  gc.beginPath();
  gc.moveTo({tip.x + 2 * std::cos(along), tip.y + 2 * std::sin(along)});
  gc.lineTo({back.x + side.x, back.y + side.y});
  gc.lineTo({back.x - side.x, back.y - side.y});
  gc.closePath();
  gc.fillPath();
}

void cameraSwitch(GraphicsContext& gc, Size s) {
  const Point c{s.width / 2, s.height / 2};
  gc.setFillColor(Color::white());
  gc.beginPath();
  gc.addRoundedRect(Rect(c.x - 9, c.y - 5, 18, 12), 2.5);
  gc.fillPath();
  gc.setFillColor(kGold);
  gc.fillRect(Rect(c.x - 4, c.y - 7.5, 8, 2.5));
  gc.setFillColor(kNavy);
  gc.beginPath();
  gc.addEllipseInRect(Rect(c.x - 4, c.y - 3, 8, 8));
  gc.fillPath();
  gc.setFillColor(kGold);
  gc.beginPath();
  gc.addEllipseInRect(Rect(c.x - 2, c.y - 1, 4, 4));
  gc.fillPath();
  turningArrow(gc, c, 12.5, M_PI * 1.1, M_PI * 1.75);
  turningArrow(gc, c, 12.5, M_PI * 0.1, M_PI * 0.75);
}

}  // namespace button_glyphs

Draw flashButton(FlashGlyph glyph) {
  using namespace button_glyphs;
  return [glyph](GraphicsContext& gc, Size s) {
    roundButton(gc, s);
    const Point c{s.width / 2, s.height / 2};
    switch (glyph) {
      case FlashGlyph::On: bolt(gc, c, 1.0); break;
      case FlashGlyph::Auto:
        bolt(gc, {c.x - 4, c.y}, 0.9);
        drawOutlinedTitle(gc, "A", {c.x + 7, c.y + 5}, 12, Color::white(), kNavy, 2);
        break;
      case FlashGlyph::Off:
        bolt(gc, c, 1.0);
        // A slash across the bolt, navy-edged so it reads over the gold.
        gc.setLineCap(plat::LineCap::Round);
        for (const auto& [colour, width] : {std::pair{kNavy, 5.0}, std::pair{Color::white(), 2.5}}) {
          gc.setStrokeColor(colour);
          gc.setLineWidth(width);
          gc.beginPath();
          gc.moveTo({c.x - 9.5, c.y - 9.5});
          gc.lineTo({c.x + 9.5, c.y + 9.5});
          gc.strokePath();
        }
        break;
      case FlashGlyph::Torch: torch(gc, s); break;
    }
  };
}

Draw cameraSwitchButton() {
  return [](plat::GraphicsContext& gc, plat::Size s) {
    roundButton(gc, s);
    button_glyphs::cameraSwitch(gc, s);
  };
}

}  // namespace artwork

// The look of the kit: a cream parchment box with a warm brown rim, a red
// close button on its corner, the orange octopus peeking over the top edge
// (its head behind the box, two tentacle tips gripping the rim in front), and
// a water-filled progress track along which a little fish swims.
//
// Sizes follow the layouts that use them: the box is 320 points wide with
// 32-point caps at top and bottom; the close button's 65-point frame sits on
// the box's top-right corner; the mascot's lowest 40 points hide behind the
// box; the track stretches between 10-point caps.

#include "WidgetArtwork.h"

#include <cmath>
#include <tuple>
#include <utility>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"

namespace artwork {
namespace {

using plat::Color;
using plat::GraphicsContext;
using plat::GradientStop;
using plat::Point;
using plat::Rect;

const Color kRim = Color::rgb(176, 92, 34);
const Color kInk = Color::rgb(115, 30, 18);
const Color kOctopus = Color::rgb(248, 128, 92);
const Color kOctopusDark = Color::rgb(214, 86, 62);

void verticalGradient(GraphicsContext& g, const Rect& r, Color top, Color bottom) {
  g.drawLinearGradient({{0, top}, {1, bottom}}, {r.midX(), r.minY()}, {r.midX(), r.maxY()},
                       plat::kGradientDrawsBeforeStartLocation | plat::kGradientDrawsAfterEndLocation);
}

void roundedPath(GraphicsContext& g, const Rect& r, double radius) {
  g.beginPath();
  g.addRoundedRect(r, radius);
}

void messageBoxBackground(GraphicsContext& g) {
  const Rect panel(5, 4, 310, 170);
  // Drop shadow under the whole panel.
  g.save();
  g.setShadow({0, 3}, 5, Color::black().withAlpha(0.35));
  roundedPath(g, panel, 24);
  g.setFillColor(kRim);
  g.fillPath();
  g.restore();
  // Rim with a light bevel.
  g.save();
  roundedPath(g, panel, 24);
  g.clip();
  verticalGradient(g, panel, Color::rgb(222, 140, 64), Color::rgb(160, 76, 28));
  g.restore();
  // Parchment.
  const Rect paper = panel.insetBy(6, 6);
  g.save();
  roundedPath(g, paper, 18);
  g.clip();
  verticalGradient(g, paper, Color::rgb(255, 249, 226), Color::rgb(248, 224, 170));
  // Soft glow along the top edge.
  g.drawLinearGradient({{0, Color::white(1, 0.7)}, {1, Color::white(1, 0)}}, {0, paper.minY()},
                       {0, paper.minY() + 16});
  g.restore();
  // A thin inner seam that stretches cleanly.
  g.save();
  roundedPath(g, paper.insetBy(5, 5), 14);
  g.setStrokeColor(Color::rgb(226, 176, 112));
  g.setLineWidth(1.5);
  g.strokePath();
  g.restore();
}

void closeButton(GraphicsContext& g) {
  const Point c{32.5, 32.5};
  const double r = 21;
  g.save();
  g.setShadow({0, 2}, 3, Color::black().withAlpha(0.4));
  g.beginPath();
  g.addEllipseInRect(Rect(c.x - r - 3, c.y - r - 3, 2 * (r + 3), 2 * (r + 3)));
  g.setFillColor(Color::white());
  g.fillPath();
  g.restore();
  g.save();
  g.beginPath();
  g.addEllipseInRect(Rect(c.x - r, c.y - r, 2 * r, 2 * r));
  g.clip();
  g.drawRadialGradient({{0, Color::rgb(246, 96, 78)}, {1, Color::rgb(178, 32, 26)}}, {c.x - 6, c.y - 8}, 2, c, r);
  g.restore();
  // The cross.
  g.save();
  g.setStrokeColor(Color::white());
  g.setLineWidth(5);
  g.setLineCap(plat::LineCap::Round);
  const double d = 8.5;
  g.beginPath();
  g.moveTo({c.x - d, c.y - d});
  g.lineTo({c.x + d, c.y + d});
  g.moveTo({c.x + d, c.y - d});
  g.lineTo({c.x - d, c.y + d});
  g.strokePath();
  g.restore();
}

void eye(GraphicsContext& g, Point center) {
  g.save();
  g.beginPath();
  g.addEllipseInRect(Rect(center.x - 11, center.y - 13, 22, 26));
  g.setFillColor(Color::white());
  g.fillPath();
  g.setStrokeColor(kInk);
  g.setLineWidth(2);
  g.beginPath();
  g.addEllipseInRect(Rect(center.x - 11, center.y - 13, 22, 26));
  g.strokePath();
  // Looking down at the message.
  g.beginPath();
  g.addEllipseInRect(Rect(center.x - 6, center.y - 1, 12, 13));
  g.setFillColor(Color::rgb(40, 20, 30));
  g.fillPath();
  g.beginPath();
  g.addEllipseInRect(Rect(center.x - 3, center.y + 1, 4, 4));
  g.setFillColor(Color::white());
  g.fillPath();
  g.restore();
}

// Head behind the box: everything below y = 60 is hidden by the box.
void octopusBehind(GraphicsContext& g) {
  const Rect head(14, 6, 92, 94);
  g.save();
  g.setShadow({0, 2}, 3, Color::black().withAlpha(0.25));
  g.beginPath();
  g.addEllipseInRect(head);
  g.setFillColor(kOctopusDark);
  g.fillPath();
  g.restore();
  g.save();
  g.beginPath();
  g.addEllipseInRect(head.insetBy(2, 2));
  g.clip();
  g.drawRadialGradient({{0, Color::rgb(255, 172, 136)}, {1, kOctopus}}, {46, 24}, 4, {60, 50}, 50);
  // Spots on the dome.
  g.setFillColor(Color::rgb(255, 196, 170, 0.8));
  for (auto [x, y, r] : {std::tuple{34.0, 22.0, 4.0}, {78.0, 18.0, 5.0}, {88.0, 34.0, 3.0}}) {
    g.beginPath();
    g.addEllipseInRect(Rect(x - r, y - r, 2 * r, 2 * r));
    g.fillPath();
  }
  g.restore();
  eye(g, {46, 44});
  eye(g, {74, 44});
  // Blush.
  g.save();
  g.setFillColor(Color::rgb(255, 92, 110, 0.45));
  for (double x : {30.0, 90.0}) {
    g.beginPath();
    g.addEllipseInRect(Rect(x - 7, 56, 14, 7));
    g.fillPath();
  }
  g.restore();
}

void tentacleTip(GraphicsContext& g, double x, bool mirrored) {
  const double s = mirrored ? -1 : 1;
  g.save();
  g.translate(x, 0);
  g.scale(s, 1);
  // A tip that comes up behind the rim, hooks over it and curls back.
  g.beginPath();
  g.moveTo({-8, 84});
  g.curveTo({-10, 68}, {-6, 54}, {4, 52});
  g.curveTo({14, 50}, {18, 60}, {12, 66});
  g.curveTo({8, 70}, {4, 66}, {6, 62});
  g.curveTo({2, 60}, {0, 70}, {4, 84});
  g.closePath();
  g.setShadow({0, 2}, 2, Color::black().withAlpha(0.3));
  g.setFillColor(kOctopus);
  g.fillPath();
  g.restore();
  g.save();
  g.translate(x, 0);
  g.scale(s, 1);
  g.setFillColor(Color::rgb(255, 214, 196));
  for (auto [cx, cy] : {std::pair{-4.0, 76.0}, {-4.5, 68.0}, {-2.0, 60.0}}) {
    g.beginPath();
    g.addEllipseInRect(Rect(cx - 2, cy - 2, 4, 4));
    g.fillPath();
  }
  g.restore();
}

// Tentacle tips in front of the box's rim (the rim is at y = 60).
void octopusFront(GraphicsContext& g) {
  tentacleTip(g, 22, false);
  tentacleTip(g, 98, true);
}

void trackShape(GraphicsContext& g, const Rect& r) { roundedPath(g, r, r.height() / 2); }

void loadingTrack(GraphicsContext& g) {
  const Rect r(1, 1, 38, 20);
  g.save();
  trackShape(g, r);
  g.setFillColor(Color::rgb(255, 246, 222));
  g.fillPath();
  g.restore();
  g.save();
  trackShape(g, r.insetBy(2, 2));
  g.clip();
  verticalGradient(g, r, Color::rgb(120, 64, 34), Color::rgb(160, 98, 58));
  g.restore();
  g.save();
  trackShape(g, r);
  g.setStrokeColor(kRim);
  g.setLineWidth(2);
  g.strokePath();
  g.restore();
}

void loadingProgress(GraphicsContext& g) {
  const Rect r(3, 3, 34, 16);
  g.save();
  trackShape(g, r);
  g.clip();
  verticalGradient(g, r, Color::rgb(122, 212, 248), Color::rgb(28, 118, 206));
  // Highlight on the water.
  g.drawLinearGradient({{0, Color::white(1, 0.55)}, {1, Color::white(1, 0)}}, {0, r.minY()}, {0, r.midY()});
  g.restore();
}

void loadingFish(GraphicsContext& g) {
  g.save();
  g.setShadow({0, 1}, 2, Color::black().withAlpha(0.3));
  // Tail.
  g.beginPath();
  g.moveTo({12, 13});
  g.lineTo({2, 4});
  g.curveTo({5, 10}, {5, 16}, {2, 22});
  g.closePath();
  g.setFillColor(Color::rgb(236, 112, 36));
  g.fillPath();
  // Body.
  g.beginPath();
  g.addEllipseInRect(Rect(8, 4, 24, 18));
  g.setFillColor(Color::rgb(255, 160, 48));
  g.fillPath();
  g.restore();
  // Stripe and fin.
  g.save();
  g.setStrokeColor(Color::white(1, 0.9));
  g.setLineWidth(2);
  g.beginPath();
  g.moveTo({18, 6});
  g.curveTo({15, 11}, {15, 16}, {18, 20});
  g.strokePath();
  g.beginPath();
  g.moveTo({20, 5});
  g.curveTo({22, 0}, {27, 1}, {27, 6});
  g.setFillColor(Color::rgb(236, 112, 36));
  g.fillPath();
  g.restore();
  // Eye and smile.
  g.save();
  g.beginPath();
  g.addEllipseInRect(Rect(24, 8, 5, 5));
  g.setFillColor(Color::white());
  g.fillPath();
  g.beginPath();
  g.addEllipseInRect(Rect(25.5, 9.5, 2.5, 2.5));
  g.setFillColor(Color::rgb(30, 20, 20));
  g.fillPath();
  g.setStrokeColor(kInk);
  g.setLineWidth(1);
  g.beginPath();
  g.moveTo({27, 16});
  g.quadCurveTo({29, 17.5}, {31, 15.5});
  g.strokePath();
  g.restore();
}

}  // namespace

std::vector<Artwork> widgetArtwork() {
  return {
      {"msgbox_bg", {320, 180}, messageBoxBackground},
      {"msgbox_close", {65, 65}, closeButton},
      {"msgbox_octopus_behind", {120, 100}, octopusBehind},
      {"msgbox_octopus_front", {120, 100}, octopusFront},
      {"loading_bg", {40, 22}, loadingTrack},
      {"loading_progress", {40, 22}, loadingProgress},
      {"loading_fish", {34, 26}, loadingFish},
  };
}

}  // namespace artwork

/*
 * Draws the shell's bundle pictures with vector calls and writes each through writeImage, driven
 * by the table in drawShellPictures. The mascot is split into pictures meant to be layered: face,
 * eyeball, pupil, three eyelid stages, a bloodshot overlay, saliva and a drop, sharing one skin
 * palette, with the eye pictures sharing eyeCircle's outline. hash01 gives repeatable scatter, so
 * bubbles, freckles and veins land the same on every run.
 */
#include "ShellPictures.h"

#include <cmath>

#include "ArtworkCanvas.h"

namespace artwork {

namespace {

const Color kSkin = Color::rgb(154, 86, 196);
const Color kSkinDark = Color::rgb(92, 42, 128);
const Color kSkinLight = Color::rgb(196, 146, 228);
const Color kSaliva = Color::rgb(170, 225, 255, 0.85);

// A deterministic scatter for bubbles and spots.
double hash01(int i, int salt) {
  // Unsigned arithmetic wraps modulo 2^32, and the low 16 bits scale to [0, 1]; a different salt
  // gives an unrelated value for the same i, which callers use for separate x, y and radius.
  unsigned x = unsigned(i) * 2654435761u ^ unsigned(salt) * 40503u;
  x ^= x >> 13;
  x *= 1274126177u;
  x ^= x >> 16;
  return (x & 0xffff) / 65535.0;
}

// The x positions of the rays, sand curve and weed are fixed values up to 320, while heights
// follow s.height, so one function serves both the 480 and the 568 picture.
void launchBackground(GraphicsContext& gc, Size s) {
  gc.drawLinearGradient({{0, Color::rgb(132, 214, 238)}, {0.55, Color::rgb(64, 156, 212)}, {1, Color::rgb(28, 92, 160)}},
                        {0, 0}, {0, s.height});
  // Light falling from the surface.
  for (int i = 0; i < 5; ++i) {
    double x = 30 + i * 68;
    gc.save();
    gc.setFillColor(Color::white(1, 0.07));
    gc.beginPath();
    gc.moveTo({x - 10, 0});
    gc.lineTo({x + 18, 0});
    gc.lineTo({x + 60, s.height * 0.7});
    gc.lineTo({x + 20, s.height * 0.7});
    gc.closePath();
    gc.fillPath();
    gc.restore();
  }
  // Bubbles.
  for (int i = 0; i < 26; ++i) {
    double r = 2 + hash01(i, 3) * 7;
    // y stops 60 points above the bottom, so bubbles stay clear of the sand band.
    Point c{hash01(i, 1) * s.width, hash01(i, 2) * (s.height - 60)};
    gc.setStrokeColor(Color::white(1, 0.45));
    gc.setLineWidth(1.2);
    gc.beginPath();
    gc.addEllipseInRect(Rect(c.x - r, c.y - r, 2 * r, 2 * r));
    gc.strokePath();
    gc.setFillColor(Color::white(1, 0.35));
    gc.beginPath();
    gc.addEllipseInRect(Rect(c.x - r * 0.55, c.y - r * 0.6, r * 0.5, r * 0.5));
    gc.fillPath();
  }
  // Sand and weed along the bottom.
  gc.setFillColor(Color::rgb(232, 204, 140));
  gc.beginPath();
  gc.moveTo({0, s.height - 34});
  gc.curveTo({80, s.height - 52}, {180, s.height - 18}, {320, s.height - 40});
  gc.lineTo({320, s.height});
  gc.lineTo({0, s.height});
  gc.closePath();
  gc.fillPath();
  gc.setStrokeColor(Color::rgb(60, 150, 90));
  gc.setLineWidth(5);
  gc.setLineCap(plat::LineCap::Round);
  for (double x : {24.0, 38.0, 290.0, 302.0}) {
    gc.beginPath();
    gc.moveTo({x, s.height - 30});
    gc.curveTo({x - 14, s.height - 60}, {x + 14, s.height - 80}, {x - 4, s.height - 110});
    gc.strokePath();
  }
}

// Every coordinate is fixed for the 305 by 185 picture; the size argument is unused.
void face(GraphicsContext& gc, Size) {
  // Tentacles first, the head over them.
  gc.setFillColor(kSkin);
  gc.setStrokeColor(kSkinDark);
  gc.setLineWidth(3);
  // Tentacles sit at x = 48, 83 and on to 258, starting at y = 130, inside the head ellipse that
  // ends at y = 166, so only their lower parts show.
  for (int i = 0; i < 7; ++i) {
    double x = 48 + i * 35;
    gc.beginPath();
    gc.moveTo({x - 16, 130});
    gc.curveTo({x - 20, 165}, {x - 4, 184}, {x + 8, 180});
    gc.curveTo({x + 16, 176}, {x + 6, 160}, {x + 16, 130});
    gc.closePath();
    gc.fillPath();
    gc.beginPath();
    gc.moveTo({x - 16, 130});
    gc.curveTo({x - 20, 165}, {x - 4, 184}, {x + 8, 180});
    gc.curveTo({x + 16, 176}, {x + 6, 160}, {x + 16, 130});
    gc.strokePath();
    // Suckers.
    gc.setFillColor(kSkinLight);
    for (int k = 0; k < 2; ++k) {
      gc.beginPath();
      gc.addEllipseInRect(Rect(x - 6 + k * 2, 150 + k * 12, 6, 6));
      gc.fillPath();
    }
    // The suckers changed the fill colour, so it is set back to kSkin before the next tentacle is
    // filled.
    gc.setFillColor(kSkin);
  }
  Rect head(4, 6, 297, 160);
  gc.save();
  gc.beginPath();
  gc.addEllipseInRect(head);
  // The clip keeps the gradient and freckles inside the head; restore lifts it before the outline
  // is stroked, so the full line width shows.
  gc.clip();
  // A light spot at (120, 40) spreads to the dark edge over 190 points around (152, 86), lighting
  // the head from its upper left.
  gc.drawRadialGradient({{0, kSkinLight}, {0.6, kSkin}, {1, kSkinDark}}, {120, 40}, 0, {152, 86}, 190,
                        plat::kGradientDrawsAfterEndLocation);
  // Freckles.
  gc.setFillColor(kSkinDark.withAlpha(0.35));
  for (int i = 0; i < 18; ++i) {
    Point c{20 + hash01(i, 7) * 265, 90 + hash01(i, 8) * 60};
    gc.beginPath();
    gc.addEllipseInRect(Rect(c.x, c.y, 5, 4));
    gc.fillPath();
  }
  gc.restore();
  gc.beginPath();
  gc.addEllipseInRect(head);
  gc.setLineWidth(3.5);
  gc.strokePath();
  // Cheeks.
  gc.setFillColor(Color::rgb(246, 120, 170, 0.5));
  for (double x : {110.0, 220.0}) {
    gc.beginPath();
    gc.addEllipseInRect(Rect(x, 118, 26, 14));
    gc.fillPath();
  }
  // Mouth: an open grin just above where the saliva hangs (155, 158).
  gc.setFillColor(Color::rgb(70, 16, 50));
  gc.beginPath();
  // The grin spans x 138 to 196; both lower control points sit at y 166, so the lower edge dips to
  // about 158.5, and the flatter upper curve closes it into a crescent.
  gc.moveTo({138, 136});
  gc.curveTo({148, 166}, {186, 166}, {196, 136});
  gc.curveTo({180, 142}, {154, 142}, {138, 136});
  gc.closePath();
  gc.fillPath();
  gc.setFillColor(Color::rgb(236, 96, 120));
  gc.beginPath();
  gc.addEllipseInRect(Rect(156, 149, 22, 10));
  gc.fillPath();
  gc.setFillColor(Color::white());
  gc.beginPath();
  gc.addRect(Rect(150, 139, 8, 6));
  gc.addRect(Rect(176, 139, 8, 6));
  gc.fillPath();
}

// Only builds the path, so callers can clip to it or stroke it; the 1.5 inset is half the 3-point
// line width used on it, keeping the stroke inside the picture.
void eyeCircle(GraphicsContext& gc, Size s) {
  gc.beginPath();
  gc.addEllipseInRect(Rect(1.5, 1.5, s.width - 3, s.height - 3));
}

void eyeball(GraphicsContext& gc, Size s) {
  gc.save();
  eyeCircle(gc, s);
  gc.clip();
  gc.drawRadialGradient({{0, Color::white()}, {0.7, Color::rgb(240, 240, 246)}, {1, Color::rgb(186, 190, 210)}},
                        {s.width * 0.4, s.height * 0.35}, 0, {s.width / 2, s.height / 2}, s.width * 0.55,
                        plat::kGradientDrawsAfterEndLocation);
  gc.restore();
  // The circle is added again after restore, because the clip would cut off the outer half of the
  // stroke.
  eyeCircle(gc, s);
  gc.setStrokeColor(kSkinDark);
  gc.setLineWidth(3);
  gc.strokePath();
}

void pupil(GraphicsContext& gc, Size s) {
  gc.setFillColor(Color::rgb(40, 110, 160));
  gc.beginPath();
  gc.addEllipseInRect(Rect(0.5, 0.5, s.width - 1, s.height - 1));
  gc.fillPath();
  gc.setFillColor(Color::rgb(10, 12, 24));
  gc.beginPath();
  // Inset by 5 on each side, this leaves a 5-point iris ring; in the 25-point pupil the dark
  // centre is 15 across.
  gc.addEllipseInRect(Rect(5, 5, s.width - 10, s.height - 10));
  gc.fillPath();
  gc.setFillColor(Color::white(1, 0.95));
  gc.beginPath();
  gc.addEllipseInRect(Rect(6, 5, 7, 7));
  gc.fillPath();
}

// Eyelid closed to `fraction` of the eye's height.
void eyelid(GraphicsContext& gc, Size s, double fraction) {
  gc.save();
  eyeCircle(gc, s);
  gc.clip();
  // In the 60-point eye, 0.4 puts the edge at 24, 0.72 at about 43 and 1.0 at 60; the lid's ends
  // sit 6 above the edge, and the curve's middle lands 1 below it.
  double edge = s.height * fraction;
  gc.setFillColor(kSkin);
  gc.beginPath();
  gc.moveTo({0, 0});
  gc.lineTo({s.width, 0});
  gc.lineTo({s.width, edge - 6});
  gc.quadCurveTo({s.width / 2, edge + 8}, {0, edge - 6});
  gc.closePath();
  gc.fillPath();
  gc.setStrokeColor(kSkinDark);
  gc.setLineWidth(3);
  gc.beginPath();
  gc.moveTo({s.width, edge - 6});
  gc.quadCurveTo({s.width / 2, edge + 8}, {0, edge - 6});
  gc.strokePath();
  // Only fraction 1, the closed stage, gets lashes: five strokes 9 points apart from 62% of the
  // height, each splayed outward by 2 points per step from the middle.
  if (fraction >= 1) {
    // Lashes on the closed lid.
    for (int i = -2; i <= 2; ++i) {
      double x = s.width / 2 + i * 9;
      gc.beginPath();
      gc.moveTo({x, s.height * 0.62});
      gc.lineTo({x + i * 2, s.height * 0.62 + 8});
      gc.strokePath();
    }
  }
  gc.restore();
  // The outline is stroked outside the clip, so each lid stage shows the same full ring as the
  // eyeball.
  eyeCircle(gc, s);
  gc.setStrokeColor(kSkinDark);
  gc.setLineWidth(3);
  gc.strokePath();
}

void blood(GraphicsContext& gc, Size s) {
  gc.save();
  eyeCircle(gc, s);
  gc.clip();
  gc.drawRadialGradient({{0, Color::rgb(255, 80, 80, 0)}, {1, Color::rgb(230, 30, 40, 0.55)}},
                        {s.width / 2, s.height / 2}, 4, {s.width / 2, s.height / 2}, s.width / 2,
                        plat::kGradientDrawsAfterEndLocation);
  gc.setStrokeColor(Color::rgb(210, 20, 30, 0.9));
  gc.setLineWidth(1.4);
  gc.setLineCap(plat::LineCap::Round);
  for (int i = 0; i < 9; ++i) {
    // Nine veins spaced 40 degrees apart, each turned by up to one radian from hash01, so the
    // spacing does not look regular.
    double a = i * 2 * M_PI / 9 + hash01(i, 11);
    // Each vein starts on the rim at half the size from the centre, bends through 0.3 and ends at
    // 0.18, so it reaches inward from the edge.
    Point o{s.width / 2 + std::cos(a) * s.width * 0.5, s.height / 2 + std::sin(a) * s.height * 0.5};
    Point m{s.width / 2 + std::cos(a + 0.25) * s.width * 0.3, s.height / 2 + std::sin(a + 0.25) * s.height * 0.3};
    Point e{s.width / 2 + std::cos(a - 0.1) * s.width * 0.18, s.height / 2 + std::sin(a - 0.1) * s.height * 0.18};
    gc.beginPath();
    gc.moveTo(o);
    gc.quadCurveTo(m, e);
    gc.strokePath();
  }
  gc.restore();
}

void saliva(GraphicsContext& gc, Size s) {
  gc.setFillColor(kSaliva);
  gc.beginPath();
  gc.moveTo({1, 1});
  // The top edge runs nearly the full width and the sides narrow to a point at the bottom middle,
  // so the shape hangs like a drip.
  gc.curveTo({s.width * 0.3, 3}, {s.width * 0.7, 3}, {s.width - 1, 1});
  gc.curveTo({s.width * 0.8, s.height * 0.6}, {s.width * 0.62, s.height}, {s.width * 0.5, s.height - 1});
  gc.curveTo({s.width * 0.38, s.height}, {s.width * 0.2, s.height * 0.6}, {1, 1});
  gc.closePath();
  gc.fillPath();
  gc.setFillColor(Color::white(1, 0.8));
  gc.beginPath();
  gc.addEllipseInRect(Rect(s.width * 0.35, 3, 3, 3));
  gc.fillPath();
}

void drop(GraphicsContext& gc, Size s) {
  gc.setFillColor(kSaliva);
  gc.beginPath();
  gc.moveTo({s.width / 2, 0});
  gc.curveTo({s.width, s.height * 0.5}, {s.width, s.height}, {s.width / 2, s.height});
  gc.curveTo({0, s.height}, {0, s.height * 0.5}, {s.width / 2, 0});
  gc.closePath();
  gc.fillPath();
}

// Everything but the head width assumes a 70-point square; desktopIcon relies on this by passing
// {70, 70} under its own scale.
void octopus(GraphicsContext& gc, Size s) {
  const Color body = Color::rgb(250, 128, 64);
  const Color dark = Color::rgb(176, 70, 30);
  gc.setFillColor(body);
  gc.setStrokeColor(dark);
  gc.setLineWidth(2);
  for (int i = 0; i < 6; ++i) {
    double x = 12 + i * 9.5;
    gc.beginPath();
    gc.moveTo({x - 4, 36});
    // The sign of the second control point's x offset makes odd tentacles curl right and even ones
    // left.
    gc.curveTo({x - 8, 56}, {x + (i % 2 ? 8 : -8), 62}, {x + 2, 68});
    gc.curveTo({x + 6, 60}, {x + 2, 50}, {x + 5, 36});
    gc.closePath();
    gc.fillPath();
  }
  Rect head(8, 4, s.width - 16, 44);
  gc.beginPath();
  gc.addEllipseInRect(head);
  gc.fillPath();
  gc.beginPath();
  gc.addEllipseInRect(head);
  gc.strokePath();
  for (double x : {24.0, 40.0}) {
    gc.setFillColor(Color::white());
    gc.beginPath();
    gc.addEllipseInRect(Rect(x, 20, 10, 12));
    gc.fillPath();
    gc.setFillColor(Color::black());
    gc.beginPath();
    gc.addEllipseInRect(Rect(x + 3, 24, 5, 6));
    gc.fillPath();
  }
  gc.setStrokeColor(dark);
  gc.beginPath();
  gc.moveTo({30, 38});
  gc.quadCurveTo({35, 42}, {40, 38});
  gc.strokePath();
}

// A round button face: navy disc with a white ring.

void settingButton(GraphicsContext& gc, Size s) {
  // Eight teeth 45 degrees apart are added to one path, each under its own rotation about the
  // centre, then filled in one call; each spans 11 to 19 points out, so the 28-point disc joins
  // them into a gear.
  roundButton(gc, s);
  Point c{s.width / 2, s.height / 2};
  gc.setFillColor(kGold);
  gc.beginPath();
  for (int i = 0; i < 8; ++i) {
    double a = i * M_PI / 4;
    gc.save();
    gc.translate(c.x, c.y);
    gc.rotate(a);
    gc.addRect(Rect(-4, -19, 8, 8));
    gc.restore();
  }
  gc.fillPath();
  gc.beginPath();
  gc.addEllipseInRect(Rect(c.x - 14, c.y - 14, 28, 28));
  gc.fillPath();
  gc.setFillColor(kNavy);
  gc.beginPath();
  gc.addEllipseInRect(Rect(c.x - 6, c.y - 6, 12, 12));
  gc.fillPath();
}

void backButton(GraphicsContext& gc, Size s) {
  roundButton(gc, s);
  gc.setFillColor(Color::white());
  gc.beginPath();
  // The arrow's coordinates are fixed for the 60-point button, with its tip at (16, 30), the
  // vertical middle.
  gc.moveTo({16, 30});
  gc.lineTo({30, 17});
  gc.lineTo({30, 25});
  gc.lineTo({44, 25});
  gc.lineTo({44, 35});
  gc.lineTo({30, 35});
  gc.lineTo({30, 43});
  gc.closePath();
  gc.fillPath();
}

void speaker(GraphicsContext& gc, Size s, bool on) {
  roundButton(gc, s);
  gc.setFillColor(Color::white());
  gc.beginPath();
  gc.moveTo({15, 25});
  gc.lineTo({22, 25});
  gc.lineTo({31, 17});
  gc.lineTo({31, 43});
  gc.lineTo({22, 35});
  gc.lineTo({15, 35});
  gc.closePath();
  gc.fillPath();
  gc.setLineWidth(3);
  gc.setLineCap(plat::LineCap::Round);
  if (on) {
    gc.setStrokeColor(Color::white());
    for (double r : {7.0, 13.0}) {
      gc.beginPath();
      gc.addArc({33, 30}, r, -M_PI / 4, M_PI / 4, true);
      gc.strokePath();
    }
  } else {
    gc.setStrokeColor(Color::rgb(255, 90, 90));
    gc.beginPath();
    gc.moveTo({36, 24});
    gc.lineTo({46, 36});
    gc.moveTo({46, 24});
    gc.lineTo({36, 36});
    gc.strokePath();
  }
}

void buttonBackground(GraphicsContext& gc, Size s) {
  // The height is 8 less than the size, against 6 for the width, which leaves room below for the
  // shadow's 2.5-point drop; at 235 by 70 this gives 229 by 62, a pill with radius 31.
  Rect r(3, 3, s.width - 6, s.height - 8);
  gc.setShadow({0, 2.5}, 3, Color::black().withAlpha(0.35));
  gc.setFillColor(Color::white());
  gc.beginPath();
  gc.addRoundedRect(r, r.height() / 2);
  gc.fillPath();
  // The shadow is cleared right after the white base, so the gradient, gloss and outline cast
  // none.
  gc.setShadow({0, 0}, 0, Color::clear());
  Rect inner = r.insetBy(4, 4);
  gc.save();
  gc.beginPath();
  gc.addRoundedRect(inner, inner.height() / 2);
  gc.clip();
  gc.drawLinearGradient({{0, Color::rgb(255, 226, 92)}, {0.5, Color::rgb(255, 176, 40)}, {1, Color::rgb(240, 120, 20)}},
                        {0, inner.minY()}, {0, inner.maxY()});
  gc.setFillColor(Color::white(1, 0.28));
  gc.beginPath();
  // The gloss covers the top 38% of the inner pill, 10 points in from each end, and its radius is
  // half its own height.
  gc.addRoundedRect(Rect(inner.x() + 10, inner.y() + 3, inner.width() - 20, inner.height() * 0.38), inner.height() * 0.19);
  gc.fillPath();
  gc.restore();
  gc.setStrokeColor(Color::rgb(190, 90, 10));
  gc.setLineWidth(1.5);
  gc.beginPath();
  gc.addRoundedRect(inner, inner.height() / 2);
  gc.strokePath();
}

// The iris: opaque bar colour around a transparent star that touches the edges.
void star(GraphicsContext& gc, Size s) {
  gc.setFillColor(kNavy);
  gc.beginPath();
  gc.addRect(Rect(0, 0, s.width, s.height));
  // The star is centred 6 points below the middle, and addStar receives half the width and 0.21 of
  // it (115 and about 48 at 230 points).
  addStar(gc, {s.width / 2, s.height / 2 + 6}, s.width / 2, s.width * 0.21);
  // Even-odd filling leaves the star's area inside the rectangle unpainted.
  gc.fillPath(plat::FillRule::EvenOdd);
}

// The desktop icon: the mascot on a navy rounded square. Its 2x picture is
// the 128-pixel icon that `cmake --install` puts beside the desktop entry.
void desktopIcon(GraphicsContext& gc, Size s) {
  gc.setFillColor(kNavy);
  gc.beginPath();
  gc.addRoundedRect(Rect(0, 0, s.width, s.height), s.width * 0.2);
  gc.fillPath();
  // The octopus is drawn in its 70-point space, scaled to 80% of the icon's width (about 0.73 at
  // 64 points) and shifted in by 10% of the width and 12% of the height.
  const double fit = s.width * 0.8 / 70;
  gc.save();
  gc.translate(s.width * 0.1, s.height * 0.12);
  gc.scale(fit, fit);
  octopus(gc, {70, 70});
  gc.restore();
}

void watermark(GraphicsContext& gc, Size s) {
  // The badge leaves 4 points at each side and 6 above and below; the text is centred 18 points
  // right of the middle to clear the star at x = 34.
  Rect badge(4, 6, s.width - 8, s.height - 12);
  gc.setFillColor(kNavy.withAlpha(0.75));
  gc.beginPath();
  gc.addRoundedRect(badge, 18);
  gc.fillPath();
  gc.setFillColor(kGold);
  gc.beginPath();
  addStar(gc, {34, s.height / 2}, 20, 8);
  gc.fillPath();
  drawCenteredText(gc, "Vexlo", {s.width / 2 + 18, s.height / 2 - 2}, 38, Color::white(), kNavy, 3);
}

}  // namespace

bool drawShellPictures(const std::string& dir) {
  struct Picture {
    const char* name;
    Size size;
    Draw draw;
  };
  // Each entry gives a name, a size in points and a Draw. The lambdas adapt eyelid's fraction and
  // speaker's on flag to the two-argument signature.
  const Picture pictures[] = {
      {"Default", {320, 480}, launchBackground},
      {"Default-568h", {320, 568}, launchBackground},
      {"home_vexlo_face", {305, 185}, face},
      {"home_vexlo_eyeball", {60, 60}, eyeball},
      {"home_vexlo_pupil", {25, 25}, pupil},
      {"home_eyeblid_01", {60, 60}, [](GraphicsContext& gc, Size s) { eyelid(gc, s, 0.4); }},
      {"home_eyeblid_02", {60, 60}, [](GraphicsContext& gc, Size s) { eyelid(gc, s, 0.72); }},
      {"home_eyeblid_03", {60, 60}, [](GraphicsContext& gc, Size s) { eyelid(gc, s, 1.0); }},
      {"home_eyeball_blood", {60, 60}, blood},
      {"home_mouth_saliva", {22, 12}, saliva},
      {"home_mouth_drop", {4, 9}, drop},
      {"home_octopus", {70, 70}, octopus},
      {"home_store_new_btn_bg", {64, 40}, [](GraphicsContext& gc, Size s) {
         gc.setFillColor(Color::rgb(225, 45, 45));
         gc.beginPath();
         gc.addEllipseInRect(Rect(2, 2, s.width - 4, s.height - 4));
         gc.fillPath();
         gc.setStrokeColor(Color::white());
         gc.setLineWidth(3);
         gc.beginPath();
         gc.addEllipseInRect(Rect(2, 2, s.width - 4, s.height - 4));
         gc.strokePath();
       }},
      {"home_setting", {60, 60}, settingButton},
      {"home_btn_bg", {235, 70}, buttonBackground},
      {"star", {230, 230}, star},
      {"btn_back", {60, 60}, backButton},
      {"set_vol_on", {60, 60}, [](GraphicsContext& gc, Size s) { speaker(gc, s, true); }},
      {"set_vol_off", {60, 60}, [](GraphicsContext& gc, Size s) { speaker(gc, s, false); }},
      {"camera_watermark", {200, 77}, watermark},
      {"vexlo_icon", {64, 64}, desktopIcon},
  };
  bool ok = true;
  // writeImage runs before `&& ok`, so one failed picture does not stop the rest; the result is
  // false if any failed.
  for (const auto& p : pictures) ok = writeImage(dir, p.name, p.size, p.draw) && ok;
  return ok;
}

}  // namespace artwork

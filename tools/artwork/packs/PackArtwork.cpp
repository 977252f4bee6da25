/*
 * Draws and writes the built-in packs and the picker's shared pictures from a fixed table. For
 * each pack, writeBuiltInPacks writes a pose file per card through PoseBuilder, card pictures at
 * 1x and 2x, an XML card list and box pictures, and returns one catalogue record per pack. The
 * pictures share helpers: drawFigure fills a PoseFigure's outlines, mix blends colours and
 * posePicture lays a pose over the pack's colours. Each writer stops at its first failed write,
 * reporting it as an empty array or false.
 */
#include "PackArtwork.h"

#include <cmath>

#include "PoseFigure.h"
#include "platform/core/Format.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/store/AtomicFile.h"
#include "posegen/PoseBuilder.h"

namespace packart {

namespace {

// Card pictures are 180 x 226 points; the document size of every pose.
constexpr double kCardWidth = 180, kCardHeight = 226;
constexpr int kDocWidth = 640, kDocHeight = 960;

// One card: the figure's angles, the front and rate flags written into the card list as true or
// false, and the face guide used when non-empty.
struct CardSpec {
  PoseAngles angles;
  bool front;
  bool rate;
  const char* track;  // face guide: "eye", "mouth" or "" (none)
};

// folder names the resource folder, the XML file and each psId's prefix; productId and name go
// only into the catalogue record; color and accent paint the pictures.
struct PackSpec {
  const char* folder;
  const char* productId;
  const char* name;
  plat::Color color;
  plat::Color accent;
  std::vector<CardSpec> cards;
};

// Two packs, of six and five cards; boxPicture draws cards 0 to 2, so each pack needs at least
// three.
std::vector<PackSpec> packs() {
  return {
      {"everyday", "org.vexlo.pack.everyday", "Everyday", plat::Color::rgb(38, 150, 190), plat::Color::rgb(255, 206, 84),
       {
           {{{8, 4}, {-8, -4}, {4, 2}, {-4, -2}, 0}, false, false, ""},
           {{{35, 150}, {-20, -10}, {6, 0}, {-10, -4}, 0}, false, false, "eye"},
           {{{150, 160}, {-150, -160}, {12, 6}, {-12, -6}, 0}, false, false, ""},
           {{{60, 120}, {-60, -120}, {30, -20}, {-6, -4}, -6}, true, false, "eye"},
           {{{170, 175}, {-10, -40}, {0, 0}, {-40, 10}, 4}, false, false, "mouth"},
           {{{100, 60}, {-100, -60}, {20, 10}, {-20, -10}, 0}, false, true, ""},
       }},
      {"party", "org.vexlo.pack.party", "Party", plat::Color::rgb(214, 72, 120), plat::Color::rgb(120, 230, 200),
       {
           {{{165, 170}, {-165, -170}, {14, 4}, {-14, -4}, 0}, false, false, ""},
           {{{130, 200}, {-40, 10}, {40, 10}, {-8, -2}, 8}, false, false, "mouth"},
           {{{20, 110}, {-150, -175}, {-20, 40}, {-6, -6}, -5}, true, false, "eye"},
           {{{90, 90}, {-90, -90}, {50, 20}, {-50, -20}, 0}, false, true, ""},
           {{{175, 150}, {-60, -140}, {6, 60}, {-30, -20}, 10}, false, false, ""},
       }},
  };
}

// Every outline joins one path that is filled once: an outline with a positive radius is a circle
// around its centre, any other a closed polygon through its points.
void drawFigure(plat::GraphicsContext& gc, const PoseFigure& figure, const plat::Color& color) {
  gc.setFillColor(color);
  gc.beginPath();
  for (const auto& o : figure.outlines()) {
    if (o.radius > 0) {
      gc.addEllipseInRect(plat::Rect(o.center.x - o.radius, o.center.y - o.radius, 2 * o.radius, 2 * o.radius));
      continue;
    }
    for (size_t i = 0; i < o.points.size(); ++i) i == 0 ? gc.moveTo(o.points[i]) : gc.lineTo(o.points[i]);
    gc.closePath();
  }
  gc.fillPath();
}

// Linear blend of each channel, alpha included: t 0 gives a, t 1 gives b; with a.r 0.2, b.r 1 and
// t 0.5 the red is 0.6.
plat::Color mix(const plat::Color& a, const plat::Color& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The pose drawn over its pack's colours, `size` points at `scale`.
std::string posePicture(const PackSpec& pack, const CardSpec& card, plat::Size size, double scale, bool framed) {
  plat::GraphicsContext gc(size, scale, false);
  plat::Rect all(0, 0, size.width, size.height);
  gc.save();
  gc.clipToRect(all);
  gc.drawLinearGradient({{0, mix(pack.color, plat::Color::white(), 0.45)}, {1, pack.color}}, {0, 0}, {0, size.height});
  gc.setFillColor(pack.accent.withAlpha(0.35));
  gc.beginPath();
  // A disc 0.76 of the width across, centred horizontally (0.12 + 0.76 + 0.12 = 1) and set near
  // the top.
  gc.addEllipseInRect(plat::Rect(size.width * 0.12, size.height * 0.08, size.width * 0.76, size.width * 0.76));
  gc.fillPath();
  // Fit the pose document into the picture, a little inset.
  double s = std::min(size.width / kDocWidth, size.height / kDocHeight) * 0.92;
  gc.translate((size.width - kDocWidth * s) / 2, (size.height - kDocHeight * s) / 2 + size.height * 0.02);
  gc.scale(s, s);
  PoseFigure figure(card.angles, kDocWidth, kDocHeight);
  gc.setShadow({0, 6}, 10, plat::Color::black().withAlpha(0.35));
  drawFigure(gc, figure, plat::Color::white());
  gc.restore();
  if (framed) {
    gc.setStrokeColor(plat::Color::white().withAlpha(0.9));
    gc.setLineWidth(4);
    gc.beginPath();
    // A 4-point line on a rectangle inset by 5 keeps the frame's outer edge 3 points inside the
    // picture.
    gc.addRoundedRect(all.insetBy(5, 5), 14);
    gc.strokePath();
  }
  return gc.makeImage()->encodePNG();
}

// A colour wash for the bitmap layer: clear in the middle, the pack's
// colour towards the edges.
std::string washPNG(const PackSpec& pack) {
  plat::GraphicsContext gc(plat::Size{320, 480}, 1.0, false);
  // Alpha rises from 0 at the centre to 0.05 at 180 points and 0.55 at 300; the corners, about 288
  // points out, get about 0.5.
  gc.drawRadialGradient({{0, pack.color.withAlpha(0)}, {0.6, pack.color.withAlpha(0.05)}, {1, pack.color.withAlpha(0.55)}},
                        {160, 240}, 0, {160, 240}, 300, plat::kGradientDrawsAfterEndLocation);
  return gc.makeImage()->encodePNG();
}

// Whole numbers separated by a space: {12.6, 3.2} gives "13 3".
std::string point(plat::Point p) { return plat::format("%.0f %.0f", p.x, p.y); }

bool writePose(const std::string& path, const PackSpec& pack, const CardSpec& card, const std::string& password) {
  PoseFigure figure(card.angles, kDocWidth, kDocHeight);
  posegen::PoseBuilder pose("2.0", kDocWidth, kDocHeight);
  pose.bitmapRGBA("wash.png", washPNG(pack), {"0 0 640 960", "screen", "0.9"});
  pose.svgLayer("figure.svg", figure.svgDocument("#ffffff", 0.55), {"0 0 640 960", "normal", ""});
  pose.shape("shape.svg", figure.svgDocument("#000000"));
  pose.thumb("thumb.png", posePicture(pack, card, {60, 90}, 2.0, false));
  // An empty track string has a zero first character, so the card gets no face guide.
  if (*card.track) {
    plat::Point h = figure.headCenter();
    double r = figure.headRadius();
    // Two points 0.4 radius either side of the head centre and 0.15 radius above it, a third 0.45
    // radius below: a head at (320, 300) with radius 100 gives 280 285, 360 285 and 320 345.
    pose.face(point({h.x - r * 0.4, h.y - r * 0.15}), point({h.x + r * 0.4, h.y - r * 0.15}),
              point({h.x, h.y + r * 0.45}), card.track);
  }
  return pose.write(path, password);
}

bool writePNGs(const std::string& base, const std::function<std::string(double scale)>& draw) {
  // The && skips drawing the 2x picture when the 1x write fails.
  return plat::writeFileAtomically(base + ".png", draw(1.0)).ok() && plat::writeFileAtomically(base + "@2x.png", draw(2.0)).ok();
}

std::string boxPicture(const PackSpec& pack, double scale) {
  plat::GraphicsContext gc(plat::Size{120, 120}, scale, false);
  plat::Rect box(6, 10, 108, 104);
  gc.setShadow({0, 3}, 6, plat::Color::black().withAlpha(0.4));
  gc.beginPath();
  gc.addRoundedRect(box, 14);
  gc.setFillColor(pack.color);
  gc.fillPath();
  // The shadow is cleared after the box fill so the gradient, figures and border drawn next cast
  // none.
  gc.setShadow({0, 0}, 0, plat::Color::clear());
  gc.save();
  gc.beginPath();
  gc.addRoundedRect(box, 14);
  gc.clip();
  gc.drawLinearGradient({{0, mix(pack.color, plat::Color::white(), 0.5)}, {1, pack.color}}, {0, 10}, {0, 114});
  for (int i = 0; i < 3; ++i) {
    gc.save();
    double s = 0.1;
    // At scale 0.1 each 640 by 960 figure is 64 by 96 points, placed at x -2, 28 and 58, so they
    // overlap and the clip trims the first at the box's left edge at 6.
    gc.translate(-2 + i * 30, 16);
    gc.scale(s, s);
    drawFigure(gc, PoseFigure(pack.cards[static_cast<size_t>(i)].angles, kDocWidth, kDocHeight),
               i == 1 ? pack.accent : plat::Color::white());
    gc.restore();
  }
  gc.restore();
  gc.setStrokeColor(plat::Color::white());
  gc.setLineWidth(3);
  gc.beginPath();
  // A 3-point line on a rectangle inset 1.5 puts the border's outer edge on the box edge.
  gc.addRoundedRect(box.insetBy(1.5, 1.5), 13);
  gc.strokePath();
  return gc.makeImage()->encodePNG();
}

}  // namespace

// The table holds two packs, so an empty array can only come from a failed write; files written
// before it stay on disk.
plat::Array writeBuiltInPacks(const std::string& resources, const std::string& password) {
  plat::Array records;
  for (const auto& pack : packs()) {
    std::string folder = resources + "/packs/" + pack.folder;
    if (!plat::makeDirectories(folder)) return {};
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pack>\n";
    for (size_t i = 0; i < pack.cards.size(); ++i) {
      const auto& card = pack.cards[i];
      // Card numbers start at 1: i 0 gives pose01 and the psId everyday-01.
      std::string stem = plat::format("pose%02d", static_cast<int>(i + 1));
      if (!writePose(folder + "/" + stem + ".pgp", pack, card, password)) return {};
      if (!writePNGs(folder + "/" + stem, [&](double scale) {
            return posePicture(pack, card, {kCardWidth, kCardHeight}, scale, true);
          }))
        return {};
      // Each card item points at the 1x picture and the pose file by bundle URL, with the card's
      // size as 180 and 226.
      doc += plat::format(
          "  <carditem>\n"
          "    <img src=\"bundle://packs/%@/%@.png\" width=\"%.0f\" height=\"%.0f\"/>\n"
          "    <pgpPath src=\"bundle://packs/%@/%@.pgp\"/>\n"
          "    <psId>%@-%02d</psId>\n"
          "    <front>%@</front>\n"
          "    <rate>%@</rate>\n"
          "  </carditem>\n",
          pack.folder, stem, kCardWidth, kCardHeight, pack.folder, stem, pack.folder, static_cast<int>(i + 1),
          card.front ? "true" : "false", card.rate ? "true" : "false");
    }
    doc += "</Pack>\n";
    if (!plat::writeFileAtomically(resources + "/packs/" + pack.folder + ".xml", doc).ok()) return {};
    if (!writePNGs(folder + "/box", [&](double scale) { return boxPicture(pack, scale); })) return {};
    // The picker shows the closed box at 100 points and, open, at 150.
    const std::string box = plat::format("bundle://packs/%@/box.png", pack.folder);
    auto picture = [&box](const char* side) {
      return plat::Value(plat::Dictionary{{"imageUrl", box}, {"width", side}, {"height", side}});
    };
    records.push_back(plat::Dictionary{{"pack", plat::format("bundle://packs/%@.xml", pack.folder)},
                                       {"productId", pack.productId},
                                       {"name", pack.name},
                                       {"smallbox", picture("100")},
                                       {"openbox", picture("150")}});
  }
  return records;
}

// Three pictures, each at 1x and 2x; once one fails, ok stays false and the later ones are not
// drawn.
bool writePickerImages(const std::string& resources) {
  // The card outline: opaque inside a rounded rectangle, clear outside;
  // stretched over each card picture as its clipping mask.
  bool ok = writePNGs(resources + "/cover_alpha", [](double scale) {
    plat::GraphicsContext gc(plat::Size{kCardWidth, kCardHeight}, scale, false);
    gc.setFillColor(plat::Color::black());
    gc.beginPath();
    gc.addRoundedRect(plat::Rect(2, 2, kCardWidth - 4, kCardHeight - 4), 16);
    gc.fillPath();
    return gc.makeImage()->encodePNG();
  });
  ok = ok && writePNGs(resources + "/store_card_loading", [](double scale) {
    plat::GraphicsContext gc(plat::Size{kCardWidth, kCardHeight}, scale, false);
    plat::Rect card(2, 2, kCardWidth - 4, kCardHeight - 4);
    gc.beginPath();
    gc.addRoundedRect(card, 16);
    gc.setFillColor(plat::Color::rgb(226, 234, 240));
    gc.fillPath();
    gc.setStrokeColor(plat::Color::rgb(18, 53, 91, 0.5));
    gc.setLineWidth(3);
    gc.setLineDash(0, {10, 8});
    gc.beginPath();
    gc.addRoundedRect(card.insetBy(8, 8), 12);
    gc.strokePath();
    gc.setLineDash(0, {});
    // Three dots: the picture is on its way.
    gc.setFillColor(plat::Color::rgb(18, 53, 91, 0.6));
    for (int i = -1; i <= 1; ++i) {
      gc.beginPath();
      // Dots 12 across, centred at x 68, 90 and 112 on the card's middle row at y 113.
      gc.addEllipseInRect(plat::Rect(kCardWidth / 2 + i * 22 - 6, kCardHeight / 2 - 6, 12, 12));
      gc.fillPath();
    }
    return gc.makeImage()->encodePNG();
  });
  // The store entry of the pack carousel: a box with a plus.
  ok = ok && writePNGs(resources + "/packs/store_box", [](double scale) {
    plat::GraphicsContext gc(plat::Size{120, 120}, scale, false);
    plat::Rect box(6, 10, 108, 104);
    const plat::Color navy = plat::Color::rgb(18, 53, 91);
    gc.setShadow({0, 3}, 6, plat::Color::black().withAlpha(0.4));
    gc.beginPath();
    gc.addRoundedRect(box, 14);
    gc.setFillColor(navy);
    gc.fillPath();
    gc.setShadow({0, 0}, 0, plat::Color::clear());
    gc.save();
    gc.beginPath();
    gc.addRoundedRect(box, 14);
    gc.clip();
    gc.drawLinearGradient({{0, mix(navy, plat::Color::white(), 0.35)}, {1, navy}}, {0, 10}, {0, 114});
    gc.restore();
    gc.setFillColor(plat::Color::rgb(255, 206, 84));
    // Both bars centre on (60, 62), the middle of the 108 by 104 box at (6, 10), crossing into a
    // plus 64 long and 16 thick.
    gc.fillRect(plat::Rect(52, 30, 16, 64));
    gc.fillRect(plat::Rect(28, 54, 64, 16));
    gc.setStrokeColor(plat::Color::white());
    gc.setLineWidth(3);
    gc.beginPath();
    gc.addRoundedRect(box.insetBy(1.5, 1.5), 13);
    gc.strokePath();
    return gc.makeImage()->encodePNG();
  });
  return ok;
}

}  // namespace packart

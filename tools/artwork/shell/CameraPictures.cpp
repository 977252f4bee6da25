/*
 * Draws the camera, share and store pictures of the shell into `dir`. Each picture is a row of
 * name, size in points and Draw callback. The helpers in camera_pictures each paint one kind of
 * picture scaled to the size they are given. Filter tiles for sixteen looks, plus a selected tile
 * for the first look, are appended after the table is built. Every row is then passed to
 * writeImage, which writes both scales.
 */
#include "CameraPictures.h"

#include <cmath>
#include <vector>

#include "ArtworkCanvas.h"
#include "ButtonGlyphs.h"
#include "TipPictures.h"

namespace artwork {

namespace camera_pictures {

const Color kSea = Color::rgb(28, 92, 160);

// The top bar runs from navy to sea going down and the bottom bar from sea to navy, so both are
// lighter on the edge facing the middle of the screen, where the thin white line is drawn.
void bar(GraphicsContext& gc, Size s, bool top) {
  gc.drawLinearGradient({{0, top ? kNavy : kSea}, {1, top ? kSea : kNavy}}, {0, 0}, {0, s.height});
  gc.setFillColor(Color::white(1, 0.25));
  gc.fillRect(Rect(0, top ? s.height - 2 : 0, s.width, 2));
}

// A round button with a short white label (a glyph stand-in).
Draw labelled(const std::string& label, double size) {
  // Captures label and size by value so the Draw outlives this call; an outline width of 0 draws
  // no outline.
  return [label, size](GraphicsContext& gc, Size s) {
    roundButton(gc, s);
    drawCenteredText(gc, label, {s.width / 2, s.height / 2}, size, Color::white(), kNavy, 0);
  };
}

// A white disc inset 2 and a coloured core inset 8 leave a 6-point white ring: a 65-point shutter
// has a 49-point core.
void shutter(GraphicsContext& gc, Size s, const Color& core) {
  gc.setFillColor(Color::white());
  gc.beginPath();
  gc.addEllipseInRect(Rect(2, 2, s.width - 4, s.height - 4));
  gc.fillPath();
  gc.setFillColor(core);
  gc.beginPath();
  gc.addEllipseInRect(Rect(8, 8, s.width - 16, s.height - 16));
  gc.fillPath();
}

void lock(GraphicsContext& gc, Size s) {
  shutter(gc, s, Color::rgb(120, 120, 130));
  gc.setStrokeColor(Color::white());
  gc.setLineWidth(4);
  gc.beginPath();
  // The arc from pi to 2 pi is the upper half in y-down coordinates; its centre lies on the body's
  // top edge, so the shackle's ends stand on the body.
  gc.addArc({s.width / 2, s.height / 2 - 4}, 9, M_PI, 2 * M_PI, false);
  gc.strokePath();
  gc.setFillColor(Color::white());
  gc.fillRect(Rect(s.width / 2 - 13, s.height / 2 - 4, 26, 20));
}

// A filter icon: a rounded tile in the look's colour with its name.
Draw filterIcon(Color tint, const std::string& name, bool selected) {
  // Paints a white tile, a tinted tile 3 points further in and the name 14 points above the
  // bottom; a selected tile also gets a gold frame at inset 3 over the white edge.
  return [tint, name, selected](GraphicsContext& gc, Size s) {
    gc.setFillColor(Color::white());
    gc.beginPath();
    gc.addRoundedRect(Rect(2, 2, s.width - 4, s.height - 4), 10);
    gc.fillPath();
    gc.setFillColor(tint);
    gc.beginPath();
    gc.addRoundedRect(Rect(5, 5, s.width - 10, s.height - 10), 8);
    gc.fillPath();
    drawOutlinedTitle(gc, name, {s.width / 2, s.height - 14}, 11, Color::white(), kNavy, 2);
    if (selected) {
      gc.setStrokeColor(kGold);
      gc.setLineWidth(4);
      gc.beginPath();
      gc.addRoundedRect(Rect(3, 3, s.width - 6, s.height - 6), 10);
      gc.strokePath();
    }
  };
}

// The same gold frame filterIcon draws for a selected tile, on its own.
void selectFrame(GraphicsContext& gc, Size s) {
  gc.setStrokeColor(kGold);
  gc.setLineWidth(4);
  gc.beginPath();
  gc.addRoundedRect(Rect(3, 3, s.width - 6, s.height - 6), 10);
  gc.strokePath();
}

void photoFrame(GraphicsContext& gc, Size s) {
  gc.setFillColor(Color::rgb(250, 246, 232));
  gc.beginPath();
  gc.addRect(Rect(0, 0, s.width, s.height));
  gc.addRect(Rect(12, 12, s.width - 24, s.height - 24));
  // An even-odd fill of the outer rectangle and one inset 12 leaves a 12-point border with a clear
  // middle.
  gc.fillPath(plat::FillRule::EvenOdd);
}

void starfish(GraphicsContext& gc, Size s, const Color& c) {
  gc.setFillColor(c);
  gc.beginPath();
  // A 74-point starfish is centred at (37, 39) with radii 35 and 14.8, so its top tip sits at y =
  // 4.
  addStar(gc, {s.width / 2, s.height / 2 + 2}, s.width / 2 - 2, s.width * 0.2);
  gc.fillPath();
}

// A pack box outline, dashed while a box picture loads.
void loadingBox(GraphicsContext& gc, Size s) {
  // The box spans 76% of each side, 12% in from the left and 18% down, leaving 6% below it.
  const Rect box(s.width * 0.12, s.height * 0.18, s.width * 0.76, s.height * 0.76);
  gc.beginPath();
  gc.addRoundedRect(box, 12);
  gc.setFillColor(Color::white(1, 0.35));
  gc.fillPath();
  gc.setStrokeColor(kNavy);
  gc.setLineWidth(3);
  gc.setLineDash(0, {8, 6});
  gc.beginPath();
  gc.addRoundedRect(box, 12);
  gc.strokePath();
  // The dash is reset so later strokes in this context are solid.
  gc.setLineDash(0, {});
}

// The store's own box: an open navy chest with a gold rim, its lid tipped
// back and a starfish rising out of it, all inside the picture's bounds.
void storeBox(GraphicsContext& gc, Size s) {
  // The parts are painted back to front: inside, lid, starfish, sparkles and finally the front,
  // which covers the starfish's lower tips. At 150 points the star's centre is at y = 57 with an
  // outer radius of 25.5, so its lower tips reach about y = 77.6, past the front's top at 75.
  const double w = s.width, h = s.height;
  const Rect front(w * 0.16, h * 0.5, w * 0.68, h * 0.4);
  // The inside of the box, seen over the front's top edge.
  gc.setFillColor(kNavy);
  gc.beginPath();
  gc.moveTo({front.minX(), front.minY()});
  gc.lineTo({front.minX() + w * 0.08, front.minY() - h * 0.1});
  gc.lineTo({front.maxX() - w * 0.08, front.minY() - h * 0.1});
  gc.lineTo({front.maxX(), front.minY()});
  gc.closePath();
  gc.fillPath();
  // The lid, tipped back behind the box: filled, then rimmed in gold.
  const auto addLid = [&] {
    gc.beginPath();
    gc.moveTo({front.minX() + w * 0.08, front.minY() - h * 0.1});
    // The lid widens upwards from the inside's top edge at 0.4 h to 0.2 h.
    gc.lineTo({front.minX() + w * 0.02, front.minY() - h * 0.3});
    gc.lineTo({front.maxX() - w * 0.02, front.minY() - h * 0.3});
    gc.lineTo({front.maxX() - w * 0.08, front.minY() - h * 0.1});
    gc.closePath();
  };
  addLid();
  gc.setFillColor(kSea);
  gc.fillPath();
  gc.setStrokeColor(kGold);
  gc.setLineWidth(3);
  gc.setLineJoin(plat::LineJoin::Round);
  // The lid path is built again for the gold stroke after the fill.
  addLid();
  gc.strokePath();
  // The starfish rising out of it.
  gc.setStrokeColor(kNavy);
  gc.setLineWidth(3);
  gc.beginPath();
  addStar(gc, {w / 2, front.minY() - h * 0.12}, w * 0.17, w * 0.075);
  gc.strokePath();
  gc.setFillColor(Color::rgb(255, 150, 60));
  gc.beginPath();
  addStar(gc, {w / 2, front.minY() - h * 0.12}, w * 0.17, w * 0.075);
  gc.fillPath();
  // Sparkles about the starfish.
  gc.setFillColor(Color::white());
  for (const Point at : {Point{w * 0.14, h * 0.14}, Point{w * 0.86, h * 0.24}}) {
    gc.beginPath();
    // The sparkles keep a fixed 9-point radius whatever the picture's size.
    addStar(gc, at, 9, 3.5);
    gc.fillPath();
  }
  // The front, with its gold rim and clasp.
  gc.save();
  gc.beginPath();
  gc.addRoundedRect(front, 10);
  gc.clip();
  gc.drawLinearGradient({{0, kSea}, {1, kNavy}}, {0, front.minY()}, {0, front.maxY()});
  // Restoring drops the clip before the rim is drawn, so the gold stroke is not cut to its inner
  // half.
  gc.restore();
  gc.setStrokeColor(kGold);
  gc.setLineWidth(3);
  gc.beginPath();
  gc.addRoundedRect(front, 10);
  gc.strokePath();
  gc.setFillColor(kGold);
  gc.beginPath();
  gc.addRoundedRect(Rect(w / 2 - 9, front.minY() + 8, 18, 16), 4);
  gc.fillPath();
  gc.setFillColor(kNavy);
  gc.beginPath();
  gc.addEllipseInRect(Rect(w / 2 - 3, front.minY() + 12, 6, 6));
  gc.fillPath();
}

void check(GraphicsContext& gc, Size s) {
  gc.setFillColor(Color::rgb(60, 180, 90));
  gc.beginPath();
  gc.addEllipseInRect(Rect(0, 0, s.width, s.height));
  gc.fillPath();
  gc.setStrokeColor(Color::white());
  // The tick's width is one eighth of the size: 7.5 points at 60, under 2 at 15.
  gc.setLineWidth(s.width / 8);
  gc.beginPath();
  gc.moveTo({s.width * 0.25, s.height * 0.52});
  gc.lineTo({s.width * 0.43, s.height * 0.7});
  gc.lineTo({s.width * 0.75, s.height * 0.32});
  gc.strokePath();
}

}  // namespace camera_pictures

bool drawCameraPictures(const std::string& dir) {
  using namespace camera_pictures;
  struct Picture {
    std::string name;
    Size size;
    Draw draw;
  };
  std::vector<Picture> pictures = {
      {"camera_bar_bottom", {320, 102}, [](GraphicsContext& gc, Size s) { bar(gc, s, false); }},
      {"camera_bar_top", {320, 58}, [](GraphicsContext& gc, Size s) { bar(gc, s, true); }},
      {"camera_back", {50, 50}, labelled("<", 26)},
      {"camera_pose", {50, 50}, labelled("Pose", 13)},
      {"camera_filter", {50, 50}, labelled("Fx", 18)},
      {"camera_filter_close", {50, 50}, labelled("x", 24)},
      {"camera_rotate", {50, 50}, cameraSwitchButton()},
      {"camera_flash_off", {50, 50}, flashButton(FlashGlyph::Off)},
      {"camera_flash_on", {50, 50}, flashButton(FlashGlyph::On)},
      {"camera_flash_auto", {50, 50}, flashButton(FlashGlyph::Auto)},
      {"camera_flash_light", {50, 50}, flashButton(FlashGlyph::Torch)},
      {"camera_shoot", {65, 65}, [](GraphicsContext& gc, Size s) { shutter(gc, s, Color::rgb(230, 60, 60)); }},
      {"import_ok", {65, 65}, [](GraphicsContext& gc, Size s) { shutter(gc, s, Color::rgb(60, 180, 90)); }},
      {"camera_lock", {65, 65}, lock},
      {"camera_filter_select", {65, 65}, selectFrame},
      {"share_frame", {100, 130}, photoFrame},
      {"share_share", {60, 60}, labelled("Share", 13)},
      {"share_starfish_1", {74, 74}, [](GraphicsContext& gc, Size s) { starfish(gc, s, Color::rgb(255, 150, 60)); }},
      {"share_starfish_2", {74, 74}, [](GraphicsContext& gc, Size s) { starfish(gc, s, Color::rgb(255, 110, 140)); }},
      {"share_starfish_3", {74, 74}, [](GraphicsContext& gc, Size s) { starfish(gc, s, kGold); }},
      {"camera_tip_slide", {220, 90}, slideTip()},
      {"camera_tip_zoom", {220, 90}, pinchTip()},
      // Laid over the bottom bar with its bottom on the screen's: the window
      // sits on the shutter (65 points, its centre 162.5, 58.5 into the
      // 102-point bar).
      {"camera_tip_press", {120, 120}, holdTip({62.5, 76.5}, 36.5)},
      {"img_frame", {97, 97}, [](GraphicsContext& gc, Size s) {
         gc.setStrokeColor(Color::white());
         gc.setLineWidth(4);
         // A 4-point line centred 2 points in runs from the edge to 4 points inside.
         gc.strokeRect(Rect(2, 2, s.width - 4, s.height - 4));
       }},
      {"loading_complete", {60, 60}, check},
      {"camera_card_store", {150, 150}, storeBox},
      {"store_box_loading", {100, 100}, loadingBox},
      {"store_box_open_loading", {150, 150}, loadingBox},
      {"camera_filter_check", {15, 15}, check},
      {"camera_filter_lock", {15, 15}, lock},
      {"camera_pose_new", {15, 15}, [](GraphicsContext& gc, Size s) {
         gc.setFillColor(Color::rgb(230, 60, 60));
         gc.beginPath();
         gc.addEllipseInRect(Rect(0, 0, s.width, s.height));
         gc.fillPath();
       }},
  };
  const struct {
    const char* name;
    Color tint;
  } looks[] = {{"normal", Color::rgb(150, 150, 150)}, {"fantasy", Color::rgb(190, 120, 220)},
               {"tulip", Color::rgb(240, 110, 150)},  {"poster", Color::rgb(240, 170, 40)},
               {"lolita", Color::rgb(250, 170, 190)}, {"noir", Color::rgb(40, 40, 40)},
               {"film", Color::rgb(160, 120, 80)},    {"retro", Color::rgb(200, 150, 90)},
               {"refresh", Color::rgb(90, 200, 190)}, {"chrome", Color::rgb(120, 160, 200)},
               {"process", Color::rgb(100, 170, 90)}, {"transfer", Color::rgb(210, 200, 120)},
               {"instant", Color::rgb(230, 140, 90)}, {"ink", Color::rgb(70, 90, 140)},
               {"autumn", Color::rgb(200, 100, 40)},  {"morning", Color::rgb(250, 220, 150)}};
  // Each look gives a tile named after it, such as camera_filter_noir.
  for (const auto& l : looks)
    pictures.push_back({std::string("camera_filter_") + l.name, {65, 65}, filterIcon(l.tint, l.name, false)});
  // looks[0] is the normal look, whose tile is also written in its selected form.
  pictures.push_back({"camera_filter_normal_select", {65, 65}, filterIcon(looks[0].tint, "normal", true)});
  bool ok = true;
  // writeImage comes before && ok, so each later picture is still written after a failure; the
  // result is false if any write failed.
  for (const auto& p : pictures) ok = writeImage(dir, p.name, p.size, p.draw) && ok;
  return ok;
}

}  // namespace artwork

#include "CameraPictures.h"

#include <cmath>
#include <vector>

#include "ArtworkCanvas.h"

namespace artwork {

namespace camera_pictures {

using plat::Color;
using plat::GraphicsContext;
using plat::Point;
using plat::Rect;
using plat::Size;

const Color kNavy = Color::rgb(14, 40, 69);
const Color kSea = Color::rgb(28, 92, 160);
const Color kGold = Color::rgb(255, 214, 64);

void bar(GraphicsContext& gc, Size s, bool top) {
  gc.drawLinearGradient({{0, top ? kNavy : kSea}, {1, top ? kSea : kNavy}}, {0, 0}, {0, s.height});
  gc.setFillColor(Color::white(1, 0.25));
  gc.fillRect(Rect(0, top ? s.height - 2 : 0, s.width, 2));
}

// A round button with a short white label (a glyph stand-in).
Draw labelled(const std::string& label, double size) {
  return [label, size](GraphicsContext& gc, Size s) {
    roundButton(gc, s);
    drawCenteredText(gc, label, {s.width / 2, s.height / 2}, size, Color::white(), kNavy, 0);
  };
}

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
  gc.addArc({s.width / 2, s.height / 2 - 4}, 9, M_PI, 2 * M_PI, false);
  gc.strokePath();
  gc.setFillColor(Color::white());
  gc.fillRect(Rect(s.width / 2 - 13, s.height / 2 - 4, 26, 20));
}

// A filter icon: a rounded tile in the look's colour with its name.
Draw filterIcon(Color tint, const std::string& name, bool selected) {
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
  gc.fillPath(plat::FillRule::EvenOdd);
}

void starfish(GraphicsContext& gc, Size s, const Color& c) {
  gc.setFillColor(c);
  gc.beginPath();
  addStar(gc, {s.width / 2, s.height / 2 + 2}, s.width / 2 - 2, s.width * 0.2);
  gc.fillPath();
}

void tip(GraphicsContext& gc, Size s, const std::string& label) {
  gc.setFillColor(Color::white(1, 0.85));
  gc.beginPath();
  gc.addRoundedRect(Rect(2, 2, s.width - 4, s.height - 4), 16);
  gc.fillPath();
  drawCenteredText(gc, label, {s.width / 2, s.height / 2}, 22, kNavy, Color::white(), 0);
}

// A pack box outline: solid for the store's own box, dashed while a box
// picture loads.
void packBox(GraphicsContext& gc, Size s, const std::string& label, bool loading) {
  const Rect box(s.width * 0.12, s.height * 0.18, s.width * 0.76, s.height * 0.76);
  gc.beginPath();
  gc.addRoundedRect(box, 12);
  gc.setFillColor(loading ? Color::white(1, 0.35) : kNavy);
  gc.fillPath();
  gc.setStrokeColor(loading ? kNavy : kGold);
  gc.setLineWidth(3);
  if (loading) gc.setLineDash(0, {8, 6});
  gc.beginPath();
  gc.addRoundedRect(box, 12);
  gc.strokePath();
  gc.setLineDash(0, {});
  if (!label.empty())
    drawCenteredText(gc, label, {s.width / 2, box.midY()}, s.width / 6, Color::white(), kNavy, 0);
}

void check(GraphicsContext& gc, Size s) {
  gc.setFillColor(Color::rgb(60, 180, 90));
  gc.beginPath();
  gc.addEllipseInRect(Rect(0, 0, s.width, s.height));
  gc.fillPath();
  gc.setStrokeColor(Color::white());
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
      {"camera_rotate", {50, 50}, labelled("<>", 18)},
      {"camera_flash_off", {50, 50}, labelled("Off", 14)},
      {"camera_flash_on", {50, 50}, labelled("On", 15)},
      {"camera_flash_auto", {50, 50}, labelled("A", 20)},
      {"camera_flash_light", {50, 50}, labelled("T", 20)},
      {"camera_shoot", {65, 65}, [](GraphicsContext& gc, Size s) { shutter(gc, s, Color::rgb(230, 60, 60)); }},
      {"import_ok", {65, 65}, [](GraphicsContext& gc, Size s) { shutter(gc, s, Color::rgb(60, 180, 90)); }},
      {"camera_lock", {65, 65}, lock},
      {"camera_filter_select", {65, 65}, selectFrame},
      {"share_frame", {100, 130}, photoFrame},
      {"share_share", {60, 60}, labelled("Share", 13)},
      {"share_starfish_1", {74, 74}, [](GraphicsContext& gc, Size s) { starfish(gc, s, Color::rgb(255, 150, 60)); }},
      {"share_starfish_2", {74, 74}, [](GraphicsContext& gc, Size s) { starfish(gc, s, Color::rgb(255, 110, 140)); }},
      {"share_starfish_3", {74, 74}, [](GraphicsContext& gc, Size s) { starfish(gc, s, kGold); }},
      {"camera_tip_slide", {220, 90}, [](GraphicsContext& gc, Size s) { tip(gc, s, "<  slide  >"); }},
      {"camera_tip_zoom", {220, 90}, [](GraphicsContext& gc, Size s) { tip(gc, s, "> pinch <"); }},
      {"camera_tip_press", {120, 120}, [](GraphicsContext& gc, Size s) { tip(gc, s, "hold"); }},
      {"img_frame", {97, 97}, [](GraphicsContext& gc, Size s) {
         gc.setStrokeColor(Color::white());
         gc.setLineWidth(4);
         gc.strokeRect(Rect(2, 2, s.width - 4, s.height - 4));
       }},
      {"loading_complete", {60, 60}, check},
      {"camera_card_store", {150, 150}, [](GraphicsContext& gc, Size s) { packBox(gc, s, "Store", false); }},
      {"store_box_loading", {100, 100}, [](GraphicsContext& gc, Size s) { packBox(gc, s, "", true); }},
      {"store_box_open_loading", {150, 150}, [](GraphicsContext& gc, Size s) { packBox(gc, s, "", true); }},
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
  for (const auto& l : looks)
    pictures.push_back({std::string("camera_filter_") + l.name, {65, 65}, filterIcon(l.tint, l.name, false)});
  pictures.push_back({"camera_filter_normal_select", {65, 65}, filterIcon(looks[0].tint, "normal", true)});
  bool ok = true;
  for (const auto& p : pictures) ok = writeImage(dir, p.name, p.size, p.draw) && ok;
  return ok;
}

}  // namespace artwork

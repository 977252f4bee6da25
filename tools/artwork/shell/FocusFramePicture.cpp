#include "FocusFramePicture.h"

#include "ArtworkCanvas.h"

namespace artwork {

namespace {

// A thin yellow square with a short tick at the middle of each side,
// drawn over a faint dark line so it shows on light and dark pictures.
void focusFrame(plat::GraphicsContext& gc, plat::Size s) {
  const double inset = 3, tick = 6;
  for (int pass = 0; pass < 2; ++pass) {
    gc.setStrokeColor(pass == 0 ? plat::Color::rgb(0, 0, 0, 0.35) : plat::Color::rgb(255, 214, 10));
    gc.setLineWidth(pass == 0 ? 3.0 : 1.5);
    gc.beginPath();
    gc.addRect({inset, inset, s.width - 2 * inset, s.height - 2 * inset});
    gc.moveTo({s.width / 2, inset});
    gc.lineTo({s.width / 2, inset + tick});
    gc.moveTo({s.width / 2, s.height - inset});
    gc.lineTo({s.width / 2, s.height - inset - tick});
    gc.moveTo({inset, s.height / 2});
    gc.lineTo({inset + tick, s.height / 2});
    gc.moveTo({s.width - inset, s.height / 2});
    gc.lineTo({s.width - inset - tick, s.height / 2});
    gc.strokePath();
  }
}

}  // namespace

bool drawFocusFrame(const std::string& dir) { return writeImage(dir, "camera_focus_frame", {60, 60}, focusFrame); }

}  // namespace artwork

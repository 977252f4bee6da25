// One 640 x 1136 frame of a screen with 50 animated layers (images moving,
// scaling and fading on keyframe animations, over a full-screen background
// image, with a few labels), against the floor of any frame: one full-frame
// Cairo image paint, in interleaved rounds of the same run.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Goals.h"
#include "InterleavedRounds.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

// Builds the context at half the requested width and height with a factor of 2.0, and fills an
// ellipse over that whole half-size rect.
std::shared_ptr<Image> makeImage(int w, int h, Color c) {
  GraphicsContext gc(Size{double(w) / 2, double(h) / 2}, 2.0);
  gc.setFillColor(c);
  gc.addEllipseInRect(Rect(0, 0, w / 2.0, h / 2.0));
  gc.fillPath();
  return gc.makeImage();
}

struct Scene {
  // Members initialise in declaration order: the loop needs the clock, and setMain installs the
  // loop before the window is made. It returns the old main loop, which the destructor restores.
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  std::shared_ptr<RunLoop> loop = std::make_shared<RunLoop>(clock);
  std::shared_ptr<RunLoop> previous = RunLoop::setMain(loop);
  std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 568));
  Compositor compositor;

  Scene() {
    window->setBackgroundColor(Color::white());  // as the application makes its window
    auto bg = std::make_shared<ImageView>(Rect(0, 0, 320, 568));
    // Its 640 x 1136 size is twice the window's 320 x 568 in each side.
    auto bgImage = Image::create(640, 1136, 2);
    {
      GraphicsContext gc(bgImage);
      gc.drawLinearGradient({{0, Color(0.1, 0.2, 0.4)}, {1, Color(0.9, 0.8, 0.6)}}, {0, 0}, {0, 568});
    }
    bg->setImage(bgImage);
    window->addSubview(bg);
    auto sprite = makeImage(120, 120, Color(1, 0.5, 0.1, 0.9));
    for (int i = 0; i < 50; ++i) {
      // Five layers per row, 60 apart, and ten rows, 52 apart: layer 49 sits at (260, 488).
      auto v = std::make_shared<ImageView>(Rect(20 + (i % 5) * 60, 20 + (i / 5) * 52, 60, 60));
      v->setImage(sprite);
      window->addSubview(v);
      auto move = KeyframeAnimation::make("position.x");
      double x = v->center().x;
      // Sways 20 to each side and back over 1.5 s, reaching x + 20 at 0.3 and x - 20 at 0.8 of the
      // duration. Four values make three segments, so three timing functions are set.
      move->setValues({x, x + 20, x - 20, x});
      move->setKeyTimes({0, 0.3, 0.8, 1.0});
      move->setTimingFunctions({TimingFunction::easeOut(), TimingFunction::easeOut(), TimingFunction::easeOut()});
      move->setDuration(1.5);
      move->setRepeatCount(Animation::kRepeatForever);
      v->layer().addAnimation(move, "sway");
      auto scale = KeyframeAnimation::make("transform");
      scale->setValues({Transform3D::makeScale(1.02, 0.98, 1), Transform3D::makeScale(0.9, 1.1, 1),
                        Transform3D::makeScale(1.02, 0.98, 1)});
      // Durations run from 1.0 s to 1.49 s, which keeps the 50 layers out of step.
      scale->setDuration(1.0 + i * 0.01);
      scale->setRepeatCount(Animation::kRepeatForever);
      v->layer().addAnimation(scale, "breathe");
      // Every third layer also fades: 17 of the 50 (0, 3, up to 48).
      if (i % 3 == 0) {
        auto fade = BasicAnimation::make("opacity");
        fade->setFromValue(1.0);
        fade->setToValue(0.4);
        fade->setDuration(2.0);
        fade->setAutoreverses(true);
        fade->setRepeatCount(Animation::kRepeatForever);
        v->layer().addAnimation(fade, "fade");
      }
    }
    for (int i = 0; i < 3; ++i) {
      auto l = std::make_shared<Label>(Rect(20, 400 + i * 50, 280, 40));
      l->setFont(Font("DoctorSoosBold", 28));
      l->setText("Take Photo");
      l->setTextAlignment(TextAlignment::Center);
      window->addSubview(l);
    }
    window->layoutIfNeeded();
    compositor.render(window->layer(), clock->now());  // draws the labels' cached content once
  }
  ~Scene() { RunLoop::setMain(previous); }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  Scene scene;
  // The peer's source repeats the background's gradient in a separate image of the same size, so
  // both sides cover the same pixel area.
  auto src = Image::create(640, 1136, 2);
  {
    GraphicsContext gc(src);
    gc.drawLinearGradient({{0, Color(0.1, 0.2, 0.4)}, {1, Color(0.9, 0.8, 0.6)}}, {0, 0}, {0, 568});
  }
  auto dst = Image::create(640, 1136, 2);
  size_t sink = 0;
  const std::vector<vxbench::Contender> contenders = {
      {"frame of 50 animated layers",
       [&](int) {
         // Each frame advances the virtual clock by 1/60 s, so every render composes the
         // animations at a new time.
         scene.clock->advance(1.0 / 60.0);
         // sink counts the renders that returned something, so main returns 1 when none did.
         sink += scene.compositor.render(scene.window->layer(), scene.clock->now()) != nullptr;
       }},
      {"one full-frame paint",
       [&](int) {
         cairo_t* cr = cairo_create(dst->surface());
         cairo_set_source_surface(cr, src->surface(), 0, 0);
         cairo_paint(cr);
         cairo_destroy(cr);
         // The flush makes the paint complete inside the timed frame.
         cairo_surface_flush(dst->surface());
         sink += dst->data() != nullptr;
       }},
  };
  // Blocks of 30 frames per round; the results are per frame and are printed in microseconds.
  const auto t = vxbench::timeInterleaved(contenders, rounds, 30);
  std::printf("640x1136, median of %d interleaved rounds of 30 frames:\n", rounds);
  for (size_t c = 0; c < contenders.size(); ++c)
    std::printf("  %-28s %8.1f us\n", contenders[c].name.c_str(), t[c].wallMs * 1e3);
  // The goal is met when ours takes at most three times the single paint: 3 ms against 1 ms gives
  // exactly 3.0, which is still met.
  const double ratio = t[0].wallMs / t[1].wallMs;
  vxbench::printGoal("compositor, 50 animated layers", "one Cairo paint", vxbench::timeFigure(t[0].wallMs, t[1].wallMs),
                     "<= 3x its time", ratio <= 3.0, vxbench::sidesText(t[0], t[1]));
  return sink == 0 ? 1 : 0;
}

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScaledImageCache.h"

using namespace plat;

namespace {

class CompositorTest : public vxtest::UiTest {
 protected:
  // Pixel at point (x, y) of the last frame.
  RGBA8 at(double x, double y) { return compositor.frame()->pixelAt(int(x * 2), int(y * 2)); }
  void render() { compositor.renderView(*window); }
  Compositor compositor;
};

void expectColor(RGBA8 p, int r, int g, int b, int tol = 2) {
  EXPECT_NEAR(p.r, r, tol);
  EXPECT_NEAR(p.g, g, tol);
  EXPECT_NEAR(p.b, b, tol);
}

TEST_F(CompositorTest, FrameIsTheTallScreenAndBackgroundsFillTheirFrames) {
  window->setBackgroundColor(Color::white());
  auto red = std::make_shared<View>(Rect(10, 10, 100, 50));
  red->setBackgroundColor(Color(1, 0, 0));
  window->addSubview(red);
  render();
  EXPECT_EQ(compositor.frame()->width(), 640);
  EXPECT_EQ(compositor.frame()->height(), 1136);
  expectColor(at(11, 11), 255, 0, 0);
  expectColor(at(109, 59), 255, 0, 0);
  expectColor(at(111, 30), 255, 255, 255);
}

TEST_F(CompositorTest, TransformsAlphaAndClippingShowInPixels) {
  window->setBackgroundColor(Color::black());
  auto v = std::make_shared<View>(Rect(100, 100, 100, 20));
  v->setBackgroundColor(Color(0, 0, 1));
  v->setTransform(AffineTransform::rotation(M_PI / 2));  // a vertical bar x 140..160, y 60..160
  window->addSubview(v);
  auto half = std::make_shared<View>(Rect(0, 300, 50, 50));
  half->setBackgroundColor(Color::white());
  half->setAlpha(0.5);
  window->addSubview(half);
  auto clip = std::make_shared<View>(Rect(200, 300, 40, 40));
  clip->setClipsToBounds(true);
  auto big = std::make_shared<View>(Rect(-20, -20, 200, 200));
  big->setBackgroundColor(Color(0, 1, 0));
  clip->addSubview(big);
  window->addSubview(clip);
  render();
  expectColor(at(150, 65), 0, 0, 255);
  expectColor(at(120, 110), 0, 0, 0);
  expectColor(at(25, 325), 128, 128, 128);
  expectColor(at(220, 320), 0, 255, 0);
  expectColor(at(250, 320), 0, 0, 0);
}

TEST_F(CompositorTest, PresentationValuesAtTheCurrentTimeAreDrawn) {
  window->setBackgroundColor(Color::black());
  auto v = std::make_shared<View>(Rect(0, 0, 20, 20));
  v->setBackgroundColor(Color::white());
  window->addSubview(v);
  View::animate(1.0, 0, kAnimationOptionCurveLinear, [&] { v->setCenter({210, 10}); });
  loop().advance(0.5);
  render();
  expectColor(at(110, 10), 255, 255, 255);
  expectColor(at(5, 10), 0, 0, 0);
}

TEST_F(CompositorTest, FadeTransitionCrossFadesOldAndNewContent) {
  window->setBackgroundColor(Color::black());
  auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
  v->setBackgroundColor(Color(1, 0, 0));
  window->addSubview(v);
  auto fade = TransitionAnimation::make();
  fade->setDuration(1.0);
  fade->setTimingFunction(TimingFunction::linear());
  v->layer().addAnimation(fade, "transition");
  v->setBackgroundColor(Color(0, 0, 1));
  render();
  expectColor(at(50, 50), 255, 0, 0);
  loop().advance(0.5);
  render();
  expectColor(at(50, 50), 128, 0, 128, 3);
  loop().advance(0.6);
  render();
  expectColor(at(50, 50), 0, 0, 255);
  EXPECT_EQ(v->layer().animationForKey("transition"), nullptr);
}

TEST_F(CompositorTest, RenderInContextDrawsTheSubtreeInItsOwnSpace) {
  auto v = std::make_shared<View>(Rect(100, 200, 40, 40));
  v->setBackgroundColor(Color(0, 1, 0));
  auto child = std::make_shared<View>(Rect(20, 0, 20, 20));
  child->setBackgroundColor(Color(1, 0, 0));
  v->addSubview(child);
  v->setTransform(AffineTransform::scaling(3, 3));  // its own geometry does not count
  GraphicsContext gc(Size{40, 40}, 2.0);
  v->layer().renderInContext(gc);
  auto img = gc.makeImage();
  EXPECT_EQ(img->pixelAt(10, 10), (RGBA8{0, 255, 0, 255}));
  EXPECT_EQ(img->pixelAt(60, 10), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(img->pixelAt(60, 60), (RGBA8{0, 255, 0, 255}));
}

TEST_F(CompositorTest, MaskLayerShowsOnlyWhereItHasAlpha) {
  window->setBackgroundColor(Color::black());
  auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
  v->setBackgroundColor(Color(1, 1, 0));
  auto mask = Layer::create();
  mask->setFrame(Rect(0, 0, 50, 100));  // left half
  mask->setBackgroundColor(Color::white());
  v->layer().setMask(mask);
  window->addSubview(v);
  render();
  expectColor(at(25, 50), 255, 255, 0);
  expectColor(at(75, 50), 0, 0, 0);
}

TEST_F(CompositorTest, ImageViewsAndLabelsDraw) {
  window->setBackgroundColor(Color::white());
  auto img = Image::create(20, 20, 2);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) img->setPixel(x, y, {0, 0, 255, 255});
  auto iv = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
  iv->setImage(img);
  iv->setContentMode(ContentMode::Center);  // 10x10 points in the middle
  window->addSubview(iv);
  auto label = std::make_shared<Label>(Rect(0, 100, 320, 60));
  label->setFont(Font("DoctorSoosBold", 40));
  label->setText("IIIIIIII");
  label->setTextColor(Color(1, 0, 0));
  label->setTextAlignment(TextAlignment::Center);
  window->addSubview(label);
  render();
  expectColor(at(20, 20), 0, 0, 255);
  expectColor(at(5, 5), 255, 255, 255);
  int red = 0;
  for (int x = 0; x < 640; ++x) {
    RGBA8 p = compositor.frame()->pixelAt(x, 260);
    if (p.r > 200 && p.g < 60) ++red;
  }
  EXPECT_GT(red, 20);
  EXPECT_EQ(compositor.frame()->pixelAt(10, 260), (RGBA8{255, 255, 255, 255}));  // centred, not at the left edge
}

}  // namespace

// A picture scaled but not turned is drawn from a copy made at its size on
// screen: the frame shows it where the bilinear drawing would (within a
// pixel at the edges), and animating back to a size used before reuses the
// copy made then; the copy goes when the picture does.
TEST_F(CompositorTest, ScaledPicturesComeFromCopiesAtTheirDrawnSize) {
  window->setBackgroundColor(Color::black());
  auto picture = Image::create(40, 20, 2);
  {
    GraphicsContext gc(picture);
    gc.setFillColor(Color(1, 0, 0));
    gc.fillRect(Rect(0, 0, 10, 10));
    gc.setFillColor(Color(0, 0, 1));
    gc.fillRect(Rect(10, 0, 10, 10));
  }
  auto view = std::make_shared<ImageView>(Rect(10.3, 20.6, 30, 15));  // 1.5 x, at a fractional position
  view->setImage(picture);
  window->addSubview(view);
  render();
  expectColor(at(12, 24), 255, 0, 0);
  expectColor(at(38, 33), 0, 0, 255);
  expectColor(at(8, 24), 0, 0, 0);
  expectColor(at(42, 33), 0, 0, 0);

  ScaledImageCache cache(60 * 30 + 40 * 20);
  auto first = cache.scaled(picture, 60, 30);
  EXPECT_EQ(first->width(), 60);
  EXPECT_EQ(cache.scaled(picture, 40, 20)->width(), 40);
  EXPECT_EQ(cache.scaled(picture, 60, 30), first);  // reused
  // Pixels rewritten in place (a reused preview surface): a fresh copy shows them.
  std::memset(picture->mutableData(), 0xff, size_t(picture->stride()) * size_t(picture->height()));
  picture->markDirty();
  auto redrawn = cache.scaled(picture, 60, 30);
  EXPECT_EQ(redrawn->pixelAt(5, 5), (RGBA8{255, 255, 255, 255}));
  first = redrawn;
  cache.scaled(picture, 80, 40);                     // over the budget: the oldest go
  EXPECT_NE(cache.scaled(picture, 60, 30), first);
  std::weak_ptr<Image> copy = cache.scaled(picture, 20, 10);
  auto other = Image::create(40, 20, 2);
  picture.reset();
  view->setImage(other);
  cache.scaled(other, 20, 10);  // the dead picture's copies are dropped on the way
  EXPECT_TRUE(copy.expired());
}

// Sizes from outside (a catalogue's picture size, say) can ask for a surface
// Cairo refuses: a picture scaled to it, and a layer that draws its own
// content at it. The frame goes on without them, the rest of the screen is
// drawn, and each failure is logged once however many frames follow.
TEST_F(CompositorTest, LayersNoSurfaceCanHoldAreLeftOutAndLoggedOnce) {
  window->setBackgroundColor(Color::white());
  auto picture = Image::create(40, 20, 2);
  auto huge = std::make_shared<ImageView>(Rect(0, 0, 9999999, 100));
  huge->setImage(picture);
  window->addSubview(huge);
  auto wide = std::make_shared<Label>(Rect(0, 200, 9999999, 40));
  wide->setText("wide");
  window->addSubview(wide);
  auto red = std::make_shared<View>(Rect(10, 300, 50, 50));
  red->setBackgroundColor(Color(1, 0, 0));
  window->addSubview(red);
  LogCapture log;
  render();
  render();
  expectColor(at(30, 320), 255, 0, 0);
  expectColor(at(30, 150), 255, 255, 255);
  int scaledLines = 0, backingLines = 0;
  for (const auto& line : log.lines()) {
    scaledLines += line.find("ScaledImageCache:") != std::string::npos;
    backingLines += line.find("no backing store") != std::string::npos;
  }
  EXPECT_EQ(scaledLines, 1);
  EXPECT_EQ(backingLines, 1);
}

namespace {

std::shared_ptr<Image> filled(int w, int h, Color c) {
  GraphicsContext gc(Size{double(w), double(h)}, 1.0);
  gc.setFillColor(c);
  gc.fillRect(Rect(0, 0, w, h));
  return gc.makeImage();
}

// Every pixel of two frames, as a count of those apart by more than `tol`.
int pixelsApart(const Image& a, const Image& b, int tol = 0) {
  int apart = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const RGBA8 p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      if (std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol || std::abs(p.a - q.a) > tol)
        ++apart;
    }
  return apart;
}

}  // namespace

// The window host redraws only the rectangle where a layer's contents
// changed: what that gives must be the full frame, edges and all, for a
// layer at a fractional place, under a half-transparent neighbour that
// reaches beyond the rectangle, and turned.
TEST_F(CompositorTest, AFrameRedrawnOnlyWhereContentsChangedEqualsAWholeFrame) {
  struct Case {
    const char* name;
    Rect frame;
    double angle;
  };
  const Case cases[] = {
      {"whole points", Rect(20, 40, 60, 30), 0},
      {"fractional place", Rect(20.25, 40.75, 60.5, 30.25), 0},
      {"turned", Rect(20.25, 40.75, 60.5, 30.25), 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window = std::make_shared<Window>(Screen::main().bounds());
    window->makeKeyAndVisible();
    window->setBackgroundColor(Color(0.2, 0.3, 0.4));
    auto preview = std::make_shared<ImageView>(c.frame);
    preview->setImage(filled(121, 61, Color(1, 0, 0)));
    preview->setTransform(AffineTransform::rotation(c.angle));
    window->addSubview(preview);
    auto veil = std::make_shared<View>(Rect(50, 30, 100, 100));
    veil->setBackgroundColor(Color(1, 1, 1, 0.5));
    window->addSubview(veil);
    render();
    preview->layer().setContents(filled(121, 61, Color(0, 0.5, 1)));
    const Rect damage = Compositor::contentsRectIn(window->layer(), preview->layer(), loop().now());
    compositor.renderView(*window, damage);
    Compositor whole;
    whole.renderView(*window);
    EXPECT_EQ(pixelsApart(*compositor.frame(), *whole.frame()), 0);
    // The rectangle holds the layer and little more.
    EXPECT_TRUE(damage.contains(Point{c.frame.midX(), c.frame.midY()}));
    EXPECT_LT(damage.width() * damage.height(), 2 * c.frame.width() * c.frame.height());
  }
}

TEST_F(CompositorTest, ALayerOutsideTheTreeHasNoPlaceInIt) {
  auto stray = Layer::create();
  stray->setFrame(Rect(0, 0, 10, 10));
  EXPECT_TRUE(Compositor::contentsRectIn(window->layer(), *stray, loop().now()).isEmpty());
}

// Still layers under moving ones are composed once and copied into later
// frames: every frame must still equal one composed from nothing, while
// the sprite moves, after a still layer changes colour or gets new
// contents, and after a still layer starts moving itself.
TEST_F(CompositorTest, FramesFromTheStillBackdropEqualFramesComposedWhole) {
  window->setBackgroundColor(Color::white());
  auto ground = std::make_shared<ImageView>(Rect(0, 0, 320, 568));
  ground->setImage(filled(64, 112, Color(0.1, 0.2, 0.4)));
  window->addSubview(ground);
  auto card = std::make_shared<View>(Rect(30, 300, 100, 60));
  card->setBackgroundColor(Color(0, 0.6, 0));
  window->addSubview(card);
  // The sprite sits in a plain container between still neighbours, as a
  // screen's moving parts sit in its view.
  auto screen = std::make_shared<View>(Rect(0, 10, 320, 540));
  screen->setBackgroundColor(Color(0.9, 0.9, 1, 0.3));
  screen->setClipsToBounds(true);  // the sprite's sway leaves it at the bottom
  window->addSubview(screen);
  auto under = std::make_shared<View>(Rect(10, 10, 300, 100));
  under->setBackgroundColor(Color(0.3, 0.3, 0.3));
  screen->addSubview(under);
  auto sprite = std::make_shared<View>(Rect(40, 40, 50, 50));
  sprite->setBackgroundColor(Color(1, 0.5, 0, 0.8));
  screen->addSubview(sprite);
  auto over = std::make_shared<View>(Rect(200, 30, 60, 400));
  over->setBackgroundColor(Color(0, 0, 1, 0.6));
  screen->addSubview(over);
  auto caption = std::make_shared<View>(Rect(0, 500, 320, 30));  // above the sprite, still
  caption->setBackgroundColor(Color(1, 1, 1, 0.5));
  window->addSubview(caption);
  auto sway = BasicAnimation::make("position.y");
  sway->setFromValue(65.0);
  sway->setToValue(520.0);
  sway->setDuration(1.0);
  sway->setRepeatCount(Animation::kRepeatForever);
  sprite->layer().addAnimation(sway, "sway");
  const std::function<void()> steps[] = {
      [] {},
      [] {},
      [&] { card->setBackgroundColor(Color(0.6, 0, 0.6)); },
      [] {},
      [&] { ground->layer().setContents(filled(64, 112, Color(0.5, 0.4, 0.1))); },
      [] {},
      [&] { under->setBackgroundColor(Color(0.8, 0.1, 0.1)); },
      [] {},
      [&] {
        auto slide = BasicAnimation::make("position.x");
        slide->setFromValue(80.0);
        slide->setToValue(240.0);
        slide->setDuration(2.0);
        card->layer().addAnimation(slide, "slide");
      },
      [] {},
      [] {},
  };
  int step = 0;
  for (const auto& change : steps) {
    SCOPED_TRACE("frame " + std::to_string(step++));
    change();
    loop().advance(0.1);
    render();
    Compositor whole;
    whole.renderView(*window);
    EXPECT_EQ(pixelsApart(*compositor.frame(), *whole.frame()), 0);
    // So must a frame redrawn only where the sprite moved.
    const Rect moved(0, 0, 160, 568);
    compositor.renderView(*window, moved);
    EXPECT_EQ(pixelsApart(*compositor.frame(), *whole.frame()), 0);
  }
}

// A swaying face whose drop falls far below it: what moved is two places,
// the face with its eye and the drop, not the screen between them; a frame
// redrawn only there equals one composed whole.
TEST_F(CompositorTest, AFrameRedrawnWhereEachLayerMovedEqualsAWholeFrame) {
  window->setBackgroundColor(Color(0.9, 0.9, 0.8));
  auto backdrop = std::make_shared<ImageView>(Rect(0, 0, 320, 568));
  backdrop->setImage(filled(32, 57, Color(0.2, 0.5, 0.3)));
  window->addSubview(backdrop);
  auto face = std::make_shared<View>(Rect(20, 30, 200, 100));
  face->setBackgroundColor(Color(1, 0.6, 0.2, 0.9));
  window->addSubview(face);
  auto eye = std::make_shared<ImageView>(Rect(60.5, 20.25, 31, 31));
  eye->setImage(filled(24, 24, Color(0.1, 0.1, 0.9)));
  face->addSubview(eye);
  auto drop = std::make_shared<View>(Rect(100, 90, 6, 20));
  drop->setBackgroundColor(Color(0.3, 0.7, 1, 0.8));
  face->addSubview(drop);
  auto sway = BasicAnimation::make("position.x");
  sway->setFromValue(120.0);
  sway->setToValue(127.0);
  sway->setDuration(1.0);
  face->layer().addAnimation(sway, "sway");
  auto fall = BasicAnimation::make("position.y");
  fall->setFromValue(100.0);
  fall->setToValue(460.0);
  fall->setDuration(1.0);
  drop->layer().addAnimation(fall, "fall");
  loop().advance(0.3);  // the drop well below the face
  render();
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE("frame " + std::to_string(step));
    const double from = loop().now();
    loop().advance(0.05);
    const DamageRects moved = Compositor::animatedRectsBetween(window->layer(), from, loop().now());
    ASSERT_EQ(moved.rects().size(), 2u);
    EXPECT_LT(moved.area(), 0.2 * 320 * 568);
    compositor.render(window->layer(), loop().now(), moved.rects());
    Compositor whole;
    whole.renderView(*window);
    EXPECT_EQ(pixelsApart(*compositor.frame(), *whole.frame()), 0);
  }
}

// Pictures upright at whole pixels are laid over the frame by the
// compositor's own blit: the frame must hold what Cairo painted there
// (nearest sampling at the rounded place, the copy at the drawn size, the
// fade), also inside a clipping superlayer, with a see-through picture.
TEST_F(CompositorTest, UprightPicturesShowAsCairoPaintsThem) {
  struct Case {
    const char* name;
    Rect frame;
    double alpha;
    bool clipped;
  };
  const Case cases[] = {
      {"whole points", Rect(10, 20, 30, 15), 1.0, false},
      {"fractional place", Rect(10.3, 20.6, 30, 15), 1.0, false},
      {"scaled", Rect(10.3, 20.6, 45, 20), 1.0, false},
      {"faded", Rect(10, 20, 45, 20), 0.7, false},
      {"in a clip", Rect(-5, 20, 45, 20), 0.7, true},
  };
  auto picture = Image::create(60, 30, 2);
  {
    GraphicsContext gc(picture);
    gc.setFillColor(Color(1, 0.5, 0.1, 0.9));
    gc.addEllipseInRect(Rect(0, 0, 30, 15));
    gc.fillPath();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window = std::make_shared<Window>(Screen::main().bounds());
    window->makeKeyAndVisible();
    window->setBackgroundColor(Color(0.2, 0.3, 0.4));
    auto holder = std::make_shared<View>(Rect(20, 40, 60, 50));
    holder->setClipsToBounds(c.clipped);
    window->addSubview(holder);
    auto view = std::make_shared<ImageView>(c.frame);
    view->setImage(picture);
    view->setAlpha(c.alpha);
    holder->addSubview(view);
    render();

    auto expected = Image::create(640, 1136, 2);
    cairo_t* cr = cairo_create(expected->surface());
    cairo_set_source_rgb(cr, 0.2, 0.3, 0.4);
    cairo_paint(cr);
    if (c.clipped) {
      cairo_rectangle(cr, 40, 80, 120, 100);
      cairo_clip(cr);
    }
    const int x = int(std::lround((20 + c.frame.x()) * 2)), y = int(std::lround((40 + c.frame.y()) * 2));
    const int w = int(std::lround(c.frame.width() * 2)), h = int(std::lround(c.frame.height() * 2));
    auto drawn = w == picture->width() ? picture : ScaledImageCache::shared().scaled(picture, w, h);
    cairo_set_source_surface(cr, drawn->surface(), x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, c.alpha);
    cairo_destroy(cr);
    cairo_surface_flush(expected->surface());
    EXPECT_EQ(pixelsApart(*compositor.frame(), *expected), 0);
  }
}

// Sublayers are drawn by z position, in order among equals.
TEST_F(CompositorTest, SublayersAreDrawnByZPosition) {
  window->setBackgroundColor(Color::black());
  auto low = std::make_shared<View>(Rect(0, 0, 50, 50));
  low->setBackgroundColor(Color(1, 0, 0));
  auto high = std::make_shared<View>(Rect(20, 0, 50, 50));
  high->setBackgroundColor(Color(0, 0, 1));
  auto last = std::make_shared<View>(Rect(40, 0, 50, 50));
  last->setBackgroundColor(Color(0, 1, 0));
  window->addSubview(high);
  window->addSubview(low);
  window->addSubview(last);
  high->layer().setZPosition(1);
  render();
  expectColor(at(30, 25), 0, 0, 255);  // over the later red
  expectColor(at(10, 25), 255, 0, 0);
  expectColor(at(45, 25), 0, 0, 255);  // over the later green too
  expectColor(at(80, 25), 0, 255, 0);
}

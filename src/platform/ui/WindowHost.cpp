#include "platform/ui/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/SanitizerSuppressions.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Accelerometer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/DamageRects.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/LayerDamage.h"
#include "platform/ui/PhoneFit.h"
#include "platform/ui/PhoneWindowSize.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/X11WindowHider.h"

namespace plat {

namespace {

// Wakes `WindowHost::run()` from another thread when work is posted to the
// main loop. SDL's own wait is used where the video driver truly sleeps in
// it (X11, Wayland); other drivers (offscreen, dummy) have no input to wait
// for and SDL would poll them every millisecond, so the host sleeps on a
// condition variable instead.
struct HostWaker {
  bool sdlWaits = false;
  uint32_t eventType = 0;
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;

  void wake() {
    if (sdlWaits) {
      SDL_Event e{};
      e.type = eventType;
      SDL_PushEvent(&e);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      woken = true;
    }
    cv.notify_all();
  }

  void sleep(double seconds) {
    if (seconds <= 0) return;
    if (sdlWaits) {
      const int ms = std::isinf(seconds) ? -1 : int(std::min(std::ceil(seconds * 1000), double(INT_MAX)));
      if (ms < 0) SDL_WaitEvent(nullptr);
      else SDL_WaitEventTimeout(nullptr, ms);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (std::isinf(seconds)) cv.wait(lock, [&] { return woken; });
    else cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return woken; });
    woken = false;
  }
};

// What another thread needs to take the window off the screen: held by the
// host and by every hide call it gave out. The lock keeps the window from
// being destroyed while another thread unmaps it.
struct OffThreadHide {
  std::mutex mutex;
  std::unique_ptr<X11WindowHider> x11;
  std::atomic<bool> asked{false};
  std::weak_ptr<HostWaker> waker;

  void hide() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (x11) x11->hide();
    }
    asked = true;
    if (auto w = waker.lock()) w->wake();
  }
};

}  // namespace

struct WindowHost::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::unique_ptr<Compositor> compositor;
  bool fingerDown = false;
  bool tilting = false;
  bool closed = false;
  // What the last pass composed for, to tell what changed since.
  Window* shownWindow = nullptr;
  bool animating = false;
  double composedAt = 0;  // the main loop's time of the last frame composed
  bool needsPresent = false;
  // Whether the whole window is put again (bars and all) or only the
  // frame's pixels composed since the last present (`changed`).
  bool presentWhole = true;
  DamageRects changed;
  // The texture lags the frame: presents went straight into the window's
  // pixels since it was last filled (see present).
  bool textureStale = true;
  double brightness = -1;
  std::shared_ptr<HostWaker> waker = std::make_shared<HostWaker>();
  std::shared_ptr<OffThreadHide> offThreadHide = std::make_shared<OffThreadHide>();
  std::optional<Size> chosenSize;  // resized by the person, not yet written
  DelayedCall rememberCall;
};

namespace {

// Seconds a resize must rest before its size is written.
constexpr double kRememberDelay = 0.5;

// Waits (at most `timeoutMs`) until the window's first exposure is queued;
// the events stay in the queue for the next pump.
void waitUntilExposed(SDL_Window* window, Uint32 timeoutMs) {
  const Uint32 id = SDL_GetWindowID(window);
  const Uint64 until = SDL_GetTicks64() + timeoutMs;
  SDL_Event events[64];
  while (SDL_GetTicks64() < until) {
    SDL_PumpEvents();
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
      if (events[i].window.windowID == id && events[i].window.event == SDL_WINDOWEVENT_EXPOSED) return;
    SDL_Delay(1);
  }
}

}  // namespace

WindowHost::WindowHost() : impl_(std::make_unique<Impl>()), scale_(0) {}

WindowHost::WindowHost(double scale) : impl_(std::make_unique<Impl>()), scale_(scale > 0 ? scale : 0.5) {}

Size WindowHost::firstWindowSize() const {
  const Size px = Screen::main().currentModeSize();
  if (scale_ > 0) return {std::round(px.width * scale_), std::round(px.height * scale_)};
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) usable = {0, 0, 1280, 1024};
  return PhoneWindowSize::firstSize(px, Size{double(usable.w), double(usable.h)},
                                    PhoneWindowSize::remembered(UserDefaults::standard()));
}

void WindowHost::setBundleIcon() {
  const Value named = Bundle::main().objectForInfoDictionaryKey("CFBundleIconFile");
  if (!named.isString()) return;
  std::string name = named.asString();
  if (const auto dot = name.rfind(".png"); dot != std::string::npos && dot + 4 == name.size()) name.resize(dot);
  // The larger picture where there is one: the desktop scales it down.
  std::string path = Bundle::main().pathForResource(name + "@2x", "png");
  if (path.empty()) path = Bundle::main().pathForResource(name, "png");
  if (path.empty()) return;  // a window without an icon still works
  auto icon = Image::load(path);
  if (!icon.ok()) return;
  const Image& image = **icon;
  // SDL takes straight-alpha ARGB words; the image keeps premultiplied ones.
  std::vector<uint32_t> argb(size_t(image.width()) * size_t(image.height()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const RGBA8 p = image.pixelAt(x, y);
      argb[size_t(y) * size_t(image.width()) + size_t(x)] =
          (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b);
    }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), image.width(), image.height(), 32,
                                                            image.width() * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(impl_->window, surface);  // copied by SDL
  SDL_FreeSurface(surface);
}

void WindowHost::sizeChosen(int width, int height) {
  if (scale_ > 0 || width <= 0 || height <= 0) return;
  impl_->chosenSize = Size{double(width), double(height)};
  // Written once the resizing has rested: a drag reports every step.
  impl_->rememberCall.cancel();
  impl_->rememberCall = RunLoop::main().performAfter(kRememberDelay, this, [this] { rememberChosenSize(); });
}

void WindowHost::rememberChosenSize() {
  impl_->rememberCall.cancel();
  if (!impl_->chosenSize) return;
  PhoneWindowSize::remember(UserDefaults::standard(), *impl_->chosenSize);
  impl_->chosenSize.reset();
}

WindowHost::~WindowHost() { close(); }

void WindowHost::leaveSignalsToTheProgram() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

Result<void> WindowHost::open(const std::string& title) {
  if (impl_->window) return {};
  linkSanitizerSuppressions();
  leaveSignalsToTheProgram();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return Error("VXWindowErrorDomain", 1, {{kLocalizedDescriptionKey, std::string("no display: ") + SDL_GetError()}});
  const Size first = firstWindowSize();
  const Size least = PhoneWindowSize::minimumSize(Screen::main().currentModeSize());
  const int w = int(first.width), h = int(first.height);
  // Resizable: the phone's screen scales to fit, keeping its aspect ratio.
  // The frame is composed at the size it is shown at, up to twice the
  // phone's points (see fitToWindow), so text stays sharp.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The frame is composed on the CPU: the window's pixels go to the display
  // as they are (shared memory on X11). Left to itself SDL puts them through
  // an OpenGL texture, which without a GPU is llvmpipe work on every present.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Each pump takes every event queued when it starts; left to itself SDL
  // ends a poll early at a marker of its own and leaves the rest for later.
  SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl_->window) {
    std::string why = SDL_GetError();
    return Error("VXWindowErrorDomain", 2, {{kLocalizedDescriptionKey, "window could not be made: " + why}});
  }
  SDL_SetWindowMinimumSize(impl_->window, std::max(1, int(least.width)), std::max(1, int(least.height)));
  setBundleIcon();
  impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
  impl_->closed = false;
  if (!impl_->renderer || !fitToWindow()) {
    std::string why = SDL_GetError();
    close();
    return Error("VXWindowErrorDomain", 3, {{kLocalizedDescriptionKey, "renderer could not be made: " + why}});
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  impl_->waker->sdlWaits = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
  if (!impl_->waker->eventType) impl_->waker->eventType = SDL_RegisterEvents(1);
  {
    std::lock_guard<std::mutex> lock(impl_->offThreadHide->mutex);
    impl_->offThreadHide->x11 = X11WindowHider::forWindow(impl_->window);
    impl_->offThreadHide->waker = impl_->waker;
    impl_->offThreadHide->asked = false;
  }
  // On X11 the new window is uncovered, and asks for its pixels, a moment
  // after it is mapped: wait for that here, so the first frame goes to a
  // window that is there and is not put again for nothing.
  if (driver && std::strcmp(driver, "x11") == 0) waitUntilExposed(impl_->window, 1000);
  return {};
}

// The frame is composed at the scale the window shows the phone at (at most
// the screen's own), so the window takes it pixel for pixel: no scaling per
// present, and a small window composes fewer pixels. A window larger than
// that scales the frame up.
bool WindowHost::fitToWindow() {
  const Size points = Screen::main().bounds().size;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &ow, &oh);
  const Rect shown = PhoneFit(points, Size{double(ow), double(oh)}).shownRect();
  const double scale = std::clamp(shown.width() / points.width, 0.25, Screen::main().scale());
  const int w = int(std::lround(points.width * scale)), h = int(std::lround(points.height * scale));
  if (impl_->texture && impl_->compositor && impl_->compositor->frame()->width() == w &&
      impl_->compositor->frame()->height() == h)
    return true;
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  // The frame is opaque: taken as X, R, G, B (the same bytes without alpha)
  // it is copied into the window as it is, not blended pixel by pixel.
  impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!impl_->texture) return false;
  impl_->compositor = std::make_unique<Compositor>(points, double(w) / points.width);
  impl_->shownWindow = nullptr;  // the next pass composes the whole frame
  impl_->presentWhole = impl_->textureStale = true;
  return true;
}

bool WindowHost::isOpen() const { return impl_->window && !impl_->closed; }

uint32_t WindowHost::windowId() const { return impl_->window ? SDL_GetWindowID(impl_->window) : 0; }

std::function<void()> WindowHost::offThreadHide() const {
  return [hide = impl_->offThreadHide] { hide->hide(); };
}

bool WindowHost::closeIfHiddenElsewhere() {
  if (!impl_->offThreadHide->asked) return false;
  close();
  return true;
}

void WindowHost::bringToFront() {
  if (!isOpen()) return;
  SDL_ShowWindow(impl_->window);
  if (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(impl_->window);
  SDL_RaiseWindow(impl_->window);
}

void WindowHost::close() {
  {
    std::lock_guard<std::mutex> lock(impl_->offThreadHide->mutex);
    impl_->offThreadHide->x11.reset();
  }
  rememberChosenSize();
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  // SDL's video stays initialised for the process: shutting it down unloads
  // the X11 libraries while their caches are still referenced.
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  impl_->texture = nullptr;
  impl_->renderer = nullptr;
  impl_->window = nullptr;
  impl_->closed = true;
}

bool WindowHost::pump() {
  if (!isOpen()) return false;
  // Hidden from another thread: what SDL would report of that (hidden,
  // so the application would go to the background) is not news; the
  // window closes.
  if (closeIfHiddenElsewhere()) return false;
  Window* key = Application::shared().keyWindow();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  const Size screen = Screen::main().bounds().size;
  // Mouse events come in window coordinates; the bars beside the phone's
  // screen take no touch, and a drag that leaves it slides along its edge.
  const PhoneFit mouseFit(screen, Size{double(ww), double(wh)});
  auto toPoint = [&](int x, int y) { return mouseFit.clampedPointAt(Point{x + 0.5, y + 0.5}); };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        close();
        return false;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && key && !impl_->fingerDown &&
            mouseFit.pointAt(Point{e.button.x + 0.5, e.button.y + 0.5})) {
          impl_->fingerDown = true;
          key->sendTouches({{0, toPoint(e.button.x, e.button.y), TouchPhase::Began}});
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          impl_->tilting = true;
        }
        break;
      case SDL_MOUSEMOTION:
        if (impl_->fingerDown && key) key->sendTouches({{0, toPoint(e.motion.x, e.motion.y), TouchPhase::Moved}});
        if (impl_->tilting) {
          // The pointer's place in the window tilts the device: edges are 1 g.
          double x = std::clamp(2.0 * e.motion.x / std::max(1, ww) - 1, -1.0, 1.0);
          double y = std::clamp(2.0 * e.motion.y / std::max(1, wh) - 1, -1.0, 1.0);
          AccelerometerSource::shared().setAcceleration({x, -y, -std::sqrt(std::max(0.0, 1 - x * x - y * y))});
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && impl_->fingerDown) {
          impl_->fingerDown = false;
          if (key) key->sendTouches({{0, toPoint(e.button.x, e.button.y), TouchPhase::Ended}});
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          impl_->tilting = false;
        }
        break;
      case SDL_WINDOWEVENT:
        // A window closed before this one may still have events queued.
        if (e.window.windowID != SDL_GetWindowID(impl_->window)) break;
        // Resized, uncovered or shown again: the same frame is put back. The
        // pointer entering or leaving, focus and moves change nothing shown.
        switch (e.window.event) {
          case SDL_WINDOWEVENT_RESIZED:
            // A size from outside the program: the person's choice.
            sizeChosen(e.window.data1, e.window.data2);
            [[fallthrough]];
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            impl_->needsPresent = impl_->presentWhole = true;
            break;
          // Minimised or hidden is the phone's app leaving the screen;
          // restored or shown, its return (the application ignores a return
          // it was not away for, such as the first showing).
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            Application::shared().enterBackground();
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            impl_->needsPresent = impl_->presentWhole = true;
            Application::shared().enterForeground();
            break;
          default:
            break;
        }
        if (!fitToWindow()) {
          close();
          return false;
        }
        break;
      default:
        break;
    }
  }
  // Asked while these events were read: the wake-up that came with it may
  // have been among them.
  if (closeIfHiddenElsewhere()) return false;
  RunLoop::main().runOnce();
  if (!isOpen()) return false;  // closed by posted work
  if (composeIfChanged()) {
    impl_->needsPresent = true;
    for (const Rect& px : lastComposedRects_) impl_->changed.add(px);
  }
  // Screen brightness dims the picture.
  const double brightness = std::clamp(Screen::main().brightness(), 0.0, 1.0);
  if (brightness != impl_->brightness) impl_->needsPresent = impl_->presentWhole = true;
  impl_->brightness = brightness;
  if (Application::shared().keyWindow() && impl_->needsPresent) present();
  return true;
}

bool WindowHost::composeIfChanged() {
  Window* key = Application::shared().keyWindow();
  LayerDamage& damage = LayerDamage::shared();
  if (!key) {
    impl_->shownWindow = nullptr;
    return false;
  }
  // Layout may move layers: it reports to the damage before it is read.
  key->layoutIfNeeded();
  const double now = RunLoop::main().now();
  // While animations run the host wakes every refresh, but composes only
  // when one moved something visible since the last frame composed.
  impl_->animating = Compositor::animatesAt(key->layer(), now);
  const bool whole = key != impl_->shownWindow || damage.wholeFrame();
  DamageRects points;
  // Animations move at most once a refresh, however often timers wake the host.
  const bool refreshDue = now - impl_->composedAt >= 0.9 * DisplayLink::kFrameDuration;
  if (!whole && impl_->animating && (refreshDue || !damage.isClean()))
    points = Compositor::animatedRectsBetween(key->layer(), impl_->composedAt, now);
  impl_->shownWindow = key;
  Compositor& compositor = *impl_->compositor;
  const Image& frame = *compositor.frame();
  const Rect all(0, 0, frame.width(), frame.height());
  std::vector<Rect> clip;  // in points; none: the whole frame
  DamageRects pixels;
  if (!whole) {
    if (damage.isClean() && points.empty()) return false;
    for (const auto& weak : damage.damagedContents())
      if (auto layer = weak.lock()) points.add(Compositor::contentsRectIn(key->layer(), *layer, now));
    damage.clear();
    if (points.empty()) return false;  // nothing shown changed
    if (!points.unbounded()) {
      // Places off the frame (a sprite swimming in from beside it) draw nothing.
      for (const Rect& r : points.rects())
        if (const Rect px = compositor.pixelRectOf(r); !px.isEmpty()) {
          pixels.add(px);
          clip.push_back(r);
        }
      if (pixels.empty()) return false;
      // Past most of the frame, clipping saves less than it costs.
      if (pixels.area() >= 0.6 * all.width() * all.height()) clip.clear();
    }
  }
  damage.clear();
  impl_->composedAt = now;
  // Laid out above: drawn at the time the damage was read for.
  compositor.render(key->layer(), now, clip);
  lastComposedRects_.clear();
  if (clip.empty()) lastComposedRects_.push_back(all);
  for (const Rect& points : clip) lastComposedRects_.push_back(compositor.pixelRectOf(points));
  lastComposed_ = Rect();
  for (const Rect& px : lastComposedRects_) lastComposed_ = lastComposed_.unionWith(px);
  ++composed_;
  return true;
}

namespace {

// The window's own pixels when the frame can be copied into them as it is:
// 32-bit words of the same red, green and blue places as the frame's (the
// frame is opaque, so its alpha byte is the window's unused one), reachable
// without a lock. Null otherwise.
SDL_Surface* framePixelsOf(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || !surface->pixels || SDL_MUSTLOCK(surface)) return nullptr;
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel != 4 || f->Rmask != 0xff0000u || f->Gmask != 0xff00u || f->Bmask != 0xffu) return nullptr;
  return surface;
}

// Copies `rect` of the frame into `surface` with the frame's origin at (x, y).
void copyFramePixels(const Image& frame, const SDL_Rect& rect, SDL_Surface* surface, int x, int y) {
  const size_t bytes = size_t(rect.w) * 4;
  for (int row = rect.y; row < rect.y + rect.h; ++row)
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y + row) * size_t(surface->pitch) + size_t(x + rect.x) * 4,
                frame.data() + size_t(row) * size_t(frame.stride()) + size_t(rect.x) * 4, bytes);
}

SDL_Rect sdlRect(const Rect& r) { return {int(r.x()), int(r.y()), int(r.width()), int(r.height())}; }

}  // namespace

bool WindowHost::presentStraight(const Rect& shown) {
  const Image& frame = *impl_->compositor->frame();
  const bool whole = std::fabs(shown.x() - std::round(shown.x())) < 1e-9 &&
                     std::fabs(shown.y() - std::round(shown.y())) < 1e-9;
  if (!whole || shown.width() != frame.width() || shown.height() != frame.height()) return false;
  SDL_Surface* surface = framePixelsOf(impl_->window);
  if (!surface) return false;
  const int x = int(std::lround(shown.x())), y = int(std::lround(shown.y()));
  if (x < 0 || y < 0 || x + frame.width() > surface->w || y + frame.height() > surface->h) return false;
  const Rect all(0, 0, frame.width(), frame.height());
  if (impl_->presentWhole || impl_->changed.empty() || impl_->changed.unbounded()) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    copyFramePixels(frame, sdlRect(all), surface, x, y);
    SDL_UpdateWindowSurface(impl_->window);
  } else {
    std::vector<SDL_Rect> put;
    for (const Rect& changed : impl_->changed.rects()) {
      const Rect c = changed.intersection(all);
      if (c.isEmpty()) continue;
      copyFramePixels(frame, sdlRect(c), surface, x, y);
      put.push_back(sdlRect(c.offsetBy(x, y)));
    }
    if (!put.empty()) SDL_UpdateWindowSurfaceRects(impl_->window, put.data(), int(put.size()));
  }
  impl_->textureStale = true;
  return true;
}

void WindowHost::present() {
  const Size screen = Screen::main().bounds().size;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &ow, &oh);
  const Rect shown = PhoneFit(screen, Size{double(ow), double(oh)}).shownRect();
  const SDL_FRect target{float(shown.minX()), float(shown.minY()), float(shown.width()), float(shown.height())};
  const double dim = 1 - impl_->brightness;
  const Image& frame = *impl_->compositor->frame();
  // Shown pixel for pixel and not dimmed, the frame goes straight into the
  // window's own pixels (the shared memory image on X11): no texture to
  // fill and no renderer's copy after it, a copy less of every changed pixel.
  if (dim <= 0.5 && presentStraight(shown)) {
    impl_->needsPresent = false;
    impl_->presentWhole = false;
    impl_->changed.clear();
    ++frames_;
    return;
  }
  // Otherwise the renderer scales the texture into the window: the texture
  // takes what changed since the last present, or the whole frame after
  // presents that went around it.
  if (impl_->textureStale || impl_->presentWhole) {
    // The frame's own size: rounding may make the texture a row larger.
    const SDL_Rect all{0, 0, frame.width(), frame.height()};
    SDL_UpdateTexture(impl_->texture, &all, frame.data(), frame.stride());
    impl_->textureStale = false;
    impl_->presentWhole = true;
  } else {
    for (const Rect& changed : impl_->changed.rects()) {
      const Rect c = changed.intersection(Rect(0, 0, frame.width(), frame.height()));
      if (c.isEmpty()) continue;
      const SDL_Rect rect = sdlRect(c);
      SDL_UpdateTexture(impl_->texture, &rect,
                        frame.data() + size_t(rect.y) * size_t(frame.stride()) + size_t(rect.x) * 4, frame.stride());
    }
  }
  // The software renderer draws into the window's own pixels, which stay
  // from one present to the next: after a partial composition only its
  // rectangles are scaled into the window again (with a pixel of margin for
  // the scaling's filter), not the whole frame and the bars.
  if (!impl_->presentWhole && !impl_->changed.empty() && dim <= 0.5) {
    const double sx = target.w / frame.width(), sy = target.h / frame.height();
    for (const Rect& changed : impl_->changed.rects()) {
      const Rect c = changed.insetBy(-2, -2).intersection(Rect(0, 0, frame.width(), frame.height()));
      const SDL_Rect from{int(c.x()), int(c.y()), int(c.width()), int(c.height())};
      const SDL_FRect to{float(target.x + c.x() * sx), float(target.y + c.y() * sy), float(c.width() * sx),
                         float(c.height() * sy)};
      SDL_RenderCopyF(impl_->renderer, impl_->texture, &from, &to);
    }
  } else {
    SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl_->renderer);
    SDL_RenderCopyF(impl_->renderer, impl_->texture, nullptr, &target);
    // Screen brightness dims the picture.
    if (dim > 0.5) {
      SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, Uint8((dim - 0.5) * 255));
      SDL_RenderFillRectF(impl_->renderer, &target);
    }
  }
  SDL_RenderPresent(impl_->renderer);
  impl_->needsPresent = false;
  impl_->presentWhole = false;
  impl_->changed.clear();
  ++frames_;
}

double WindowHost::idleSeconds(double passStart) const {
  RunLoop& loop = RunLoop::main();
  if (loop.hasPendingTasks()) return 0;
  double wait = loop.secondsUntilNextTimer();
  // While something moves, the next frame is due one refresh after the last.
  if (impl_->animating)
    wait = std::min(wait, std::max(passStart, impl_->composedAt) + DisplayLink::kFrameDuration - loop.now());
  return wait;
}

void WindowHost::run() { runFor(INFINITY); }

void WindowHost::runFor(double seconds) {
  RunLoop& loop = RunLoop::main();
  const double end = loop.now() + seconds;
  std::weak_ptr<HostWaker> waker = impl_->waker;
  loop.setWakeHandler([waker] {
    if (auto w = waker.lock()) w->wake();
  });
  // The run loop's stop ends the window too.
  while (isOpen() && loop.now() < end) {
    const double passStart = loop.now();
    if (!pump() || !isOpen()) break;
    impl_->waker->sleep(std::min(idleSeconds(passStart), end - loop.now()));
  }
  loop.setWakeHandler(nullptr);
}

}  // namespace plat

#include "platform/ui/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/gfx/SanitizerSuppressions.h"
#include "platform/ui/Accelerometer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/PhoneFit.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace plat {

struct WindowHost::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::unique_ptr<Compositor> compositor;
  bool fingerDown = false;
  bool tilting = false;
  bool closed = false;
};

WindowHost::WindowHost(double scale) : impl_(std::make_unique<Impl>()), scale_(scale > 0 ? scale : 0.5) {}

WindowHost::~WindowHost() { close(); }

std::optional<Error> WindowHost::open(const std::string& title) {
  if (impl_->window) return std::nullopt;
  linkSanitizerSuppressions();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return Error("VXWindowErrorDomain", 1, {{kLocalizedDescriptionKey, std::string("no display: ") + SDL_GetError()}});
  Screen& screen = Screen::main();
  Size px = screen.currentModeSize();
  int w = int(std::lround(px.width * scale_)), h = int(std::lround(px.height * scale_));
  // Resizable: the phone's screen scales to fit, keeping its aspect ratio.
  // The frame is composed at twice the phone's points, so text stays sharp
  // up to that size.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl_->window) {
    std::string why = SDL_GetError();
    return Error("VXWindowErrorDomain", 2, {{kLocalizedDescriptionKey, "window could not be made: " + why}});
  }
  SDL_SetWindowMinimumSize(impl_->window, std::max(1, w / 2), std::max(1, h / 2));
  impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (impl_->renderer)
    impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       int(px.width), int(px.height));
  if (!impl_->renderer || !impl_->texture) {
    std::string why = SDL_GetError();
    close();
    return Error("VXWindowErrorDomain", 3, {{kLocalizedDescriptionKey, "renderer could not be made: " + why}});
  }
  impl_->compositor = std::make_unique<Compositor>(screen.bounds().size, screen.scale());
  impl_->closed = false;
  return std::nullopt;
}

bool WindowHost::isOpen() const { return impl_->window && !impl_->closed; }

uint32_t WindowHost::windowId() const { return impl_->window ? SDL_GetWindowID(impl_->window) : 0; }

void WindowHost::close() {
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
      default:
        break;
    }
  }
  RunLoop::main().runOnce();
  if (key) {
    const auto& frame = impl_->compositor->renderView(*key);
    SDL_UpdateTexture(impl_->texture, nullptr, frame->data(), frame->stride());
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &ow, &oh);
    const Rect shown = PhoneFit(screen, Size{double(ow), double(oh)}).shownRect();
    const SDL_Rect target{int(std::lround(shown.minX())), int(std::lround(shown.minY())),
                          int(std::lround(shown.width())), int(std::lround(shown.height()))};
    SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl_->renderer);
    SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, &target);
    // Screen brightness dims the picture.
    double dim = 1 - std::clamp(Screen::main().brightness(), 0.0, 1.0);
    if (dim > 0.5) {
      SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, Uint8((dim - 0.5) * 255));
      SDL_RenderFillRect(impl_->renderer, &target);
    }
    SDL_RenderPresent(impl_->renderer);
    ++frames_;
  }
  return true;
}

void WindowHost::run() {
  bool stopped = false;
  // The run loop's stop ends the window too.
  while (!stopped && pump()) {
    SDL_Delay(16);
    stopped = !isOpen();
  }
}

}  // namespace plat

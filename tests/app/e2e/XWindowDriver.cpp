/*
 * Drives another program's window on an X display through Xlib for end-to-end tests. The
 * constructor installs a do-nothing error handler and opens the display. waitForWindow must find
 * the window first, because it stores the window in Impl and every later call acts on that one
 * window. click and colourAt map a point of the 320 x 568 phone screen into window pixels through
 * shownPhone, which asks PhoneFit where the phone sits in the window's current size. screenshot
 * turns the window's XImage into RGBA bytes, waitForStill compares successive screenshots, and
 * close sends the window manager's delete request as a client message.
 */
#include "XWindowDriver.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/PhoneFit.h"

// Last: Xlib defines names (None, Status, Bool) as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

// Keeps the Xlib handles out of the header; window stays 0 until waitForWindow finds one, and each
// driving call targets it.
struct XWindowDriver::Impl {
  Display* display = nullptr;
  Window window = 0;
};

namespace {

// Sleeps in real time and takes fractional seconds, so 0.05 is 50 ms.
void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Depth-first search under `parent`: each child's own name is checked before its descendants, and
// the first viewable window with that exact name wins. Gives 0 when nothing matches or the tree
// query fails.
Window findTitled(Display* display, Window parent, const std::string& title) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    // A child with no name cannot match, but its descendants are still searched below.
    if (XFetchName(display, children[i], &name) && name) {
      XWindowAttributes attributes;
      // Attributes are fetched only once the name matches, and an unmapped window (or one under an
      // unmapped ancestor) is not IsViewable, so a minimised window is not found.
      if (title == name && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = children[i];
      // XFetchName hands back memory the caller must free with XFree.
      XFree(name);
    }
    // The search descends into this child only while nothing has been found.
    if (!found) found = findTitled(display, children[i], title);
  }
  // XQueryTree leaves children null when there are none, hence the check.
  if (children) XFree(children);
  return found;
}

// A window found by its title may be gone by the next request (the
// program replaces or closes it); Xlib's own handler would end the test
// process there, leaving its servers behind. The request fails instead.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Fills what a pointer event (motion or button) says of where it happened.
template <typename PointerEvent>
void aimAt(PointerEvent& event, int type, Display* display, Window window, int x, int y) {
  // Fields that are not set here stay as the caller left them; click zeroes the whole event first.
  event.type = type;
  event.display = display;
  event.window = window;
  event.root = DefaultRootWindow(display);
  event.x = x;
  event.y = y;
  event.same_screen = True;
  event.time = CurrentTime;
}

}  // namespace

// XSetErrorHandler sets the handler for the whole process, and it is installed before any request
// is made. XOpenDisplay may fail, leaving display null; connected() reports that.
XWindowDriver::XWindowDriver(const std::string& display) : impl_(std::make_unique<Impl>()) {
  XSetErrorHandler(&ignoreXErrors);
  impl_->display = XOpenDisplay(display.c_str());
}

XWindowDriver::~XWindowDriver() {
  if (impl_->display) XCloseDisplay(impl_->display);
}

bool XWindowDriver::connected() const { return impl_->display != nullptr; }

// Searches the whole tree every 0.1 s until the deadline, and returns false at once when there is
// no display. Each pass overwrites the stored window, so a wait that searched and failed leaves it
// 0.
bool XWindowDriver::waitForWindow(const std::string& title, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (impl_->display && std::chrono::steady_clock::now() < end) {
    impl_->window = findTitled(impl_->display, DefaultRootWindow(impl_->display), title);
    if (impl_->window) return true;
    pause(0.1);
  }
  return false;
}

// When the window's attributes cannot be read, the phone's own 320 x 568 size stands in for the
// window size.
plat::Rect XWindowDriver::shownPhone() {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(impl_->display, impl_->window, &attributes)) attributes.width = 320, attributes.height = 568;
  return plat::PhoneFit(plat::Size{320, 568}, plat::Size{double(attributes.width), double(attributes.height)})
      .shownRect();
}

void XWindowDriver::click(plat::Point point) {
  const plat::Rect phone = shownPhone();
  // Scales the phone point into the shown rect: with a rect at x 40 and 640 wide, point x 160
  // lands at 40 + 160 * 640 / 320 = 360.
  const int x = static_cast<int>(phone.minX() + point.x * phone.width() / 320);
  const int y = static_cast<int>(phone.minY() + point.y * phone.height() / 568);
  Display* d = impl_->display;
  // Propagate is True, the flush sends the event at once, and the pause gives the program time to
  // handle it before the next event.
  auto send = [&](XEvent& e, long mask, double settle) {
    XSendEvent(d, impl_->window, True, mask, &e);
    XFlush(d);
    pause(settle);
  };
  // The pointer moves there first: the program takes a button at the place
  // it last saw the pointer.
  XEvent e;
  // Zeroing leaves every field that aimAt does not set, such as subwindow and state, at 0.
  std::memset(&e, 0, sizeof e);
  aimAt(e.xmotion, MotionNotify, d, impl_->window, x, y);
  send(e, PointerMotionMask, 0.05);
  for (int type : {ButtonPress, ButtonRelease}) {
    std::memset(&e, 0, sizeof e);
    aimAt(e.xbutton, type, d, impl_->window, x, y);
    e.xbutton.button = Button1;
    // An X event's state is the button state just before the event: empty for the press, and
    // Button1 held for the release.
    e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    send(e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, 0.08);
  }
}

// Takes a full screenshot to read one pixel, using the same point mapping as click. Gives a
// default-constructed colour when there is no screenshot.
plat::RGBA8 XWindowDriver::colourAt(plat::Point point) {
  const plat::Rect phone = shownPhone();
  auto shot = screenshot();
  if (!shot) return {};
  return shot->pixelAt(static_cast<int>(phone.minX() + point.x * phone.width() / 320),
                       static_cast<int>(phone.minY() + point.y * phone.height() / 568));
}

// Gives null when the window's attributes cannot be read (for example, no window found yet, or it
// has gone; the error handler lets the request fail) or when XGetImage fails.
std::shared_ptr<plat::Image> XWindowDriver::screenshot() {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(impl_->display, impl_->window, &attributes)) return nullptr;
  XImage* image = XGetImage(impl_->display, impl_->window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return nullptr;
  std::vector<uint8_t> rgba(size_t(attributes.width) * attributes.height * 4);
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) {
      // Bits 16–23 of the pixel value become red, 8–15 green and 0–7 blue; alpha is always 255.
      const unsigned long p = XGetPixel(image, x, y);
      // Row-major with 4 bytes per pixel: pixel (2, 1) in a 10-wide image starts at byte (1 * 10 +
      // 2) * 4 = 48.
      uint8_t* out = &rgba[(size_t(y) * attributes.width + x) * 4];
      out[0] = uint8_t(p >> 16);
      out[1] = uint8_t(p >> 8);
      out[2] = uint8_t(p);
      out[3] = 255;
    }
  // The XImage is destroyed once its pixels are copied; the RGBA vector is what becomes the Image.
  XDestroyImage(image);
  return plat::Image::fromRGBA(rgba.data(), attributes.width, attributes.height);
}

// The first comparison happens one interval after the first screenshot. With 3 s and 0.7 s,
// comparisons fall near 0.7, 1.4, 2.1, 2.8 and 3.5 s, so the last can come up to one interval past
// the deadline. Any failed screenshot ends the wait with false.
bool XWindowDriver::waitForStill(double seconds, double interval) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  auto last = screenshot();
  while (std::chrono::steady_clock::now() < end) {
    pause(interval);
    auto next = screenshot();
    if (!last || !next) return false;
    // A size change counts as movement. After that, only every second pixel in each direction is
    // compared, which is a quarter of the pixels.
    bool same = last->width() == next->width() && last->height() == next->height();
    for (int y = 0; same && y < next->height(); y += 2)
      for (int x = 0; same && x < next->width(); x += 2) same = last->pixelAt(x, y) == next->pixelAt(x, y);
    if (same) return true;
    last = next;
  }
  return false;
}

// Without a window manager, unmapping is what minimising amounts to. The flush sends the request
// now, not at the next Xlib call.
void XWindowDriver::minimise() {
  XUnmapWindow(impl_->display, impl_->window);
  XFlush(impl_->display);
}

void XWindowDriver::restore() {
  XMapWindow(impl_->display, impl_->window);
  XFlush(impl_->display);
}

// The client message carries the WM_DELETE_WINDOW atom in its first 32-bit word and the time in
// its second. XInternAtom creates either atom if it is missing. With an empty event mask, X
// delivers the event to the client that created the window.
void XWindowDriver::close() {
  Display* d = impl_->display;
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = impl_->window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, impl_->window, False, NoEventMask, &e);
  XFlush(d);
}

}  // namespace e2e

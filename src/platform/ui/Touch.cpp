/*
 * Converts stored window-coordinate touch points into a view's space and picks an event's touches
 * by the view they began in. Touch phases a view does not handle are forwarded up the responder
 * chain.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace plat {

Point Touch::locationInView(const View* view) const {
  // A null view leaves the point in window coordinates.
  return view ? view->convertPointFromWindow(location_) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFromWindow(previous_) : previous_;
}

TouchSet Event::touchesForView(const View* view) const {
  TouchSet out;
  // A touch whose view is gone reads as null, so passing a null view selects those touches.
  for (const auto& t : touches_)
    if (t->view().get() == view) out.push_back(t);
  return out;
}

void Responder::touchesBegan(const TouchSet& t, const Event& e) {
  // Each phase goes to the next responder; if there is none, it is dropped.
  if (auto* n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchSet& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchSet& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchSet& t, const Event& e) {
  if (auto* n = nextResponder()) n->touchesCancelled(t, e);
}

}  // namespace plat

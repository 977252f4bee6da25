#pragma once
// Which desktop entry handles each URL scheme, as the desktop says
// (`xdg-mime query default x-scheme-handler/<scheme>`). Asking runs a small
// program, some tens of milliseconds per scheme and seconds on a busy
// desktop, so the answers are gathered on a background thread, once at
// `start` and then every kRefreshSeconds on the main loop's clock, and
// `handler` answers from the last gathering without starting anything. A
// scheme first asked about after a gathering is gathered the next time.
// `start`, `handler` and the destructor run on the main loop; the gathering
// runs on a background queue (its programs waited for there).

#include <memory>
#include <string>
#include <vector>

namespace plat {

class Timer;

class SchemeHandlers {
 public:
  static constexpr double kRefreshSeconds = 60;

  SchemeHandlers();
  ~SchemeHandlers();
  SchemeHandlers(const SchemeHandlers&) = delete;
  SchemeHandlers& operator=(const SchemeHandlers&) = delete;

  // Gathers the handlers of `schemes` and of every scheme asked about so
  // far, now and then on the main loop's timer. Again: gathers now.
  void start(const std::vector<std::string>& schemes);
  // The desktop entry ("gleamrix.desktop") handling `scheme` (lower case)
  // at the last gathering; "" when none did or it was not gathered yet.
  std::string handler(const std::string& scheme) const;
  // Gatherings finished so far, and whether one runs now. Any thread.
  int gatherings() const;
  bool isGathering() const;

 private:
  struct State;
  static void gather(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
  std::shared_ptr<Timer> timer_;
};

}  // namespace plat

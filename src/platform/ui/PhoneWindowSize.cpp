#include "platform/ui/PhoneWindowSize.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "platform/store/UserDefaults.h"

namespace plat {

namespace {

// Share of the work area the first window may take: the rest is left for
// the window's title bar and the desktop's panels.
constexpr double kWorkAreaShare = 0.9;

// The widest or tallest remembered size taken: no desktop makes a window
// larger (X11 counts in 16 bits), and anything beyond is a damaged file.
constexpr int kLargestSide = 32767;

// One side of "<width>x<height>": digits only, within 1 ... kLargestSide.
// `text` moves past what was read.
std::optional<int> side(std::string_view& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value < 1 || value > kLargestSide) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

}  // namespace

Size PhoneWindowSize::minimumSize(Size phone) { return {std::round(phone.width / 4), std::round(phone.height / 4)}; }

Size PhoneWindowSize::firstSize(Size phone, Size workArea, std::optional<Size> remembered) {
  const Size least = minimumSize(phone);
  if (remembered && remembered->width > 0 && remembered->height > 0) {
    const double w = std::clamp(remembered->width, least.width, std::max(least.width, workArea.width));
    const double h = std::clamp(remembered->height, least.height, std::max(least.height, workArea.height));
    return {w, h};
  }
  // The phone's shape in its smallest whole units (40 x 71 for 640 x 1136),
  // so that every size offered keeps it exactly.
  const long pw = std::lround(phone.width), ph = std::lround(phone.height);
  const long unit = std::gcd(pw, ph);
  if (unit <= 0) return phone;
  const double uw = double(pw / unit), uh = double(ph / unit);
  const double fits = std::floor(std::min(workArea.width * kWorkAreaShare / uw, workArea.height * kWorkAreaShare / uh));
  const double k = std::clamp(fits, double(unit) / 4, double(unit));
  return {std::round(uw * k), std::round(uh * k)};
}

std::optional<Size> PhoneWindowSize::remembered(const UserDefaults& defaults) {
  const auto text = defaults.stringForKey(kDefaultsKey);
  if (!text) return std::nullopt;
  std::string_view rest = *text;
  const auto w = side(rest);
  if (!w || rest.empty() || rest.front() != 'x') return std::nullopt;
  rest.remove_prefix(1);
  const auto h = side(rest);
  if (!h || !rest.empty()) return std::nullopt;
  return Size{double(*w), double(*h)};
}

void PhoneWindowSize::remember(UserDefaults& defaults, Size chosen) {
  defaults.setObject(Value(std::to_string(std::lround(chosen.width)) + "x" + std::to_string(std::lround(chosen.height))),
                     kDefaultsKey);
  // A size that could not be written only means the next window opens at
  // the fitted size: nothing to tell the person.
  (void)defaults.synchronize();
}

}  // namespace plat

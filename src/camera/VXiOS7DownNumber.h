#pragma once
// The self-timer's digit: a large white numeral with a solid dark edge over
// a soft dark glow, rendered into a bitmap of the view's size at each
// `setNumber`. The glow is the numeral drawn in half-transparent black and
// tent-blurred; the edge keeps the white readable over a light picture.
// A digit on its way out shows a ring instead (`showPulse`), so that only
// one numeral is ever on screen. Main thread.
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"

namespace plat {
class GraphicsContext;
}

namespace camera {

class VXiOS7DownNumber : public plat::ImageView {
 public:
  explicit VXiOS7DownNumber(const plat::Rect& frame);

  // Renders and shows the text; without text a transparent image of the
  // view's size is still set.
  void setNumber(const std::optional<std::string>& text);
  const std::optional<std::string>& number() const { return number_; }
  // Shows a ring in the digit's style in place of its numeral (no number).
  void showPulse();

  // Blurs the context's pixels in place with the tent kernel of `level`.
  static void blurryContext(plat::GraphicsContext& context, float level);

 private:
  std::optional<std::string> number_;
};

}  // namespace camera

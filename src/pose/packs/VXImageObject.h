#pragma once
// A picture record: address, width and height of a card picture or a pack
// box picture, as the pack documents and the store catalogue give them.
// Fields a document does not give stay unset (the original's nil).

#include <optional>
#include <string>

namespace pose {

class VXImageObject {
 public:
  using Text = std::optional<std::string>;

  const Text& imageUrl() const { return imageUrl_; }
  void setImageUrl(Text v) { imageUrl_ = std::move(v); }
  const Text& width() const { return width_; }
  void setWidth(Text v) { width_ = std::move(v); }
  const Text& height() const { return height_; }
  void setHeight(Text v) { height_ = std::move(v); }
  // The sizes as numbers, in points, held to what a screen can show and a
  // finger can tap: the leading number of the text, at most `most` (the
  // screen's width or height, given by the view that shows the picture) and
  // at least `kMinLength`; a size that is missing, no number, not finite or
  // not positive counts as `kMinLength`. The sizes come from outside: a
  // larger one would cover the screen's controls and cost a surface of any
  // size to draw, a smaller one would leave nothing to see or tap.
  static constexpr double kMinLength = 44;
  double widthValue(double most) const { return lengthOf(width_, most); }
  double heightValue(double most) const { return lengthOf(height_, most); }
  static double lengthOf(const Text& text, double most);

 private:
  Text imageUrl_;
  Text width_;
  Text height_;
};

}  // namespace pose

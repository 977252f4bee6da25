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
  // The sizes as numbers, in points: the leading number of the text, 0 when
  // there is none or it is not a finite positive number, and at most
  // `kMaxLength`. The sizes come from outside; a larger one cannot be shown
  // whole on the screen and would cost a surface of any size to draw.
  static constexpr double kMaxLength = 1136;
  double widthValue() const { return lengthOf(width_); }
  double heightValue() const { return lengthOf(height_); }
  static double lengthOf(const Text& text);

 private:
  Text imageUrl_;
  Text width_;
  Text height_;
};

}  // namespace pose

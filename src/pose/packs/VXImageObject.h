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
  // The sizes as numbers (the leading number of the text; 0 when there is none).
  double widthValue() const { return numberOf(width_); }
  double heightValue() const { return numberOf(height_); }

 private:
  static double numberOf(const Text& text) {
    if (!text) return 0;
    try {
      return std::stod(*text);
    } catch (...) {
      return 0;
    }
  }
  Text imageUrl_;
  Text width_;
  Text height_;
};

}  // namespace pose

#pragma once
// A colour with straight alpha, components 0..1, or a pattern colour that
// tiles an image (the phone's colorWithPatternImage:).

#include <memory>

namespace plat {

class Image;

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  Color() = default;
  Color(double red, double green, double blue, double alpha = 1.0) : r(red), g(green), b(blue), a(alpha) {}
  // Set for a pattern colour; the components are then unused (alpha 1).
  std::shared_ptr<const Image> patternImage;
  bool operator==(const Color&) const = default;
  static Color pattern(std::shared_ptr<const Image> image) {
    Color c;
    c.patternImage = std::move(image);
    return c;
  }
  bool isPattern() const { return patternImage != nullptr; }
  static Color rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  static Color white(double w = 1.0, double a = 1.0) { return {w, w, w, a}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  Color withAlpha(double alpha) const {
    Color c = *this;
    c.a = alpha;
    return c;
  }
};

}  // namespace plat

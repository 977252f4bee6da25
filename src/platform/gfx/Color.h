#pragma once
// A colour with straight alpha, components 0..1.

namespace plat {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
  static Color rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  static Color white(double w = 1.0, double a = 1.0) { return {w, w, w, a}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

}  // namespace plat

#pragma once
// A cubic Bézier timing curve from (0,0) to (1,1), as the phone's media
// timing functions: maps the linear fraction of an animation to its eased one.

#include <string>

namespace plat {

class TimingFunction {
 public:
  TimingFunction() = default;  // linear
  TimingFunction(double c1x, double c1y, double c2x, double c2y) : c1x_(c1x), c1y_(c1y), c2x_(c2x), c2y_(c2y) {}

  static TimingFunction linear() { return {}; }
  static TimingFunction easeIn() { return {0.42, 0.0, 1.0, 1.0}; }
  static TimingFunction easeOut() { return {0.0, 0.0, 0.58, 1.0}; }
  static TimingFunction easeInEaseOut() { return {0.42, 0.0, 0.58, 1.0}; }
  static TimingFunction defaultFunction() { return {0.25, 0.1, 0.25, 1.0}; }
  // By the phone's names: "linear", "easeIn", "easeOut", "easeInEaseOut", "default".
  static TimingFunction named(const std::string& name);

  // Eased fraction for a linear fraction t in 0..1.
  double evaluate(double t) const;
  bool operator==(const TimingFunction&) const = default;

 private:
  double c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
};

}  // namespace plat

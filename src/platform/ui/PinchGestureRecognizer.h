#pragma once
// Two-finger gestures: pinch (scale = distance / starting distance) and
// rotation (angle from the starting angle, radians, clockwise on screen).
// Each begins once its measure has moved past a small threshold.

#include "platform/ui/GestureRecognizer.h"

namespace plat {

class TwoFingerGestureRecognizer : public GestureRecognizer {
 public:
  double velocity() const { return velocity_; }
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

 protected:
  // The measure for the current finger positions, relative to the start.
  virtual double measure(double distance, double angle) const = 0;
  virtual bool pastThreshold(double value) const = 0;
  virtual void store(double value) = 0;
  double startDistance_ = 0, startAngle_ = 0;
  double currentDistance_ = 0, currentAngle_ = 0;

 private:
  bool tracking_ = false;
  double lastValue_ = 0, lastTime_ = 0, velocity_ = 0;
};

class PinchGestureRecognizer : public TwoFingerGestureRecognizer {
 public:
  double scale() const { return scale_; }
  // Later scales are relative to the finger distance at this moment (handlers reset it to 1).
  void setScale(double s);

 protected:
  double measure(double distance, double angle) const override;
  bool pastThreshold(double value) const override;
  void store(double value) override;

 private:
  double scale_ = 1;
};

class RotationGestureRecognizer : public TwoFingerGestureRecognizer {
 public:
  double rotation() const { return rotation_; }
  void setRotation(double r);

 protected:
  double measure(double distance, double angle) const override;
  bool pastThreshold(double value) const override;
  void store(double value) override { rotation_ = value; }

 private:
  double rotation_ = 0;
};

}  // namespace plat

#pragma once
// A posed human figure for the built-in packs: a head, a torso and four
// two-segment limbs, each limb a filled outline. The same geometry becomes
// SVG path data (the pose's vector layer and shape) and Cairo drawing (the
// bitmap layer, the thumbnail and the card picture), so every picture of a
// pose shows the same figure.

#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace packart {

struct PoseAngles {
  // Degrees from straight down, positive towards the viewer's left; upper
  // and lower segment of each limb. The left limbs are on the viewer's left.
  double leftArm[2];
  double rightArm[2];
  double leftLeg[2];
  double rightLeg[2];
  // Tilt of the whole figure, degrees.
  double lean;
};

// One closed outline: a polygon, or a circle when `radius` > 0.
struct Outline {
  std::vector<plat::Point> points;
  plat::Point center;
  double radius = 0;
};

class PoseFigure {
 public:
  // The figure in a canvas of width x height units.
  PoseFigure(const PoseAngles& angles, double width, double height);

  const std::vector<Outline>& outlines() const { return outlines_; }
  plat::Point headCenter() const { return head_; }
  double headRadius() const { return headRadius_; }

  // Path data of every outline, all of one winding ("M ... Z M ... Z").
  std::string svgPathData() const;
  std::string svgDocument(const std::string& fill, double opacity = 1.0) const;

 private:
  std::vector<Outline> outlines_;
  double width_, height_;
  plat::Point head_;
  double headRadius_ = 0;
};

}  // namespace packart

#pragma once
// The frames of the pose picker's views for a screen of height H, in points:
// the back button at the bottom left, the pack title above it, the pack
// carousel above the title, the card counter at the top and the card
// carousel below the counter. A tall screen (640 x 1136 pixels) gets a
// taller counter and title.

#include "platform/gfx/Geometry.h"

struct VXPoseLayout {
  static VXPoseLayout make(double height, bool tallScreen);

  plat::Rect backButton;
  plat::Rect counter;
  double counterFontSize = 0;
  plat::Rect title;
  double titleFontSize = 0;
  plat::Rect packCarousel;
  plat::Rect cardCarousel;
  plat::Rect downloadButton;

  // The description shown in place of the cards: from the card carousel's
  // top down to the pack carousel's.
  static plat::Rect descriptionFrame(const plat::Rect& cardCarousel, const plat::Rect& packCarousel);
  // Vertical distance from the card carousel's centre down to the pack
  // carousel's: how far the cards fly into their box.
  static double moveOffset(const plat::Rect& cardCarousel, const plat::Rect& packCarousel);
};

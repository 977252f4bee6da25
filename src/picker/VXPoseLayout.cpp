/*
 * Computes the picker's frames from the screen height on a 320-point-wide screen. It builds upward
 * from the back button at the bottom (title, then pack carousel) and downward from the counter at
 * the top (card carousel).
 */
#include "picker/VXPoseLayout.h"

namespace {
constexpr double kWidth = 320;
constexpr double kPackCarouselHeight = 154;
constexpr double kCardCarouselHeight = 238;
constexpr double kDownloadWidth = 180, kDownloadHeight = 60;
}  // namespace

VXPoseLayout VXPoseLayout::make(double h, bool tall) {
  VXPoseLayout l;
  l.backButton = plat::Rect(6, h - 66, 60, 60);
  l.counter = tall ? plat::Rect(0, 0, kWidth, 75) : plat::Rect(0, 0, kWidth, 40);
  l.counterFontSize = tall ? 26 : 22;
  double backY = l.backButton.origin.y;
  l.title = tall ? plat::Rect(0, backY - 40, kWidth, 40) : plat::Rect(0, backY - 20, kWidth, 30);
  l.titleFontSize = 24;
  l.packCarousel = plat::Rect(0, l.title.origin.y - kPackCarouselHeight, kWidth, kPackCarouselHeight);
  l.cardCarousel = plat::Rect(0, l.counter.origin.y + l.counter.size.height, kWidth, kCardCarouselHeight);
  // Centred between the back button's right edge and the screen's right edge.
  double r = l.backButton.maxX();
  // Example: the back button's right edge is 66, so x = 66 + (320 - 66 - 180) / 2 = 103. The
  // button is centred on the back button's vertical middle.
  l.downloadButton = plat::Rect(r + (kWidth - r - kDownloadWidth) / 2, l.backButton.midY() - kDownloadHeight / 2,
                                kDownloadWidth, kDownloadHeight);
  return l;
}

plat::Rect VXPoseLayout::descriptionFrame(const plat::Rect& card, const plat::Rect& pack) {
  return plat::Rect(10, card.origin.y, 300, pack.origin.y - card.origin.y);
}

double VXPoseLayout::moveOffset(const plat::Rect& card, const plat::Rect& pack) {
  // On a short screen 480 high, the card carousel's centre is 40 + 119 = 159 and the pack
  // carousel's is 240 + 77 = 317, giving 158.
  return (pack.origin.y + pack.size.height / 2) - (card.origin.y + card.size.height / 2);
}

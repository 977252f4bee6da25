// Edge, corner and morphology filters at 1280x720 against FFmpeg's
// libavfilter equivalents where they exist, on the same RGBA frames in the
// same run: Sobel (luminance, then sobel), Canny (edgedetect with the same
// thresholds), grey dilation and erosion of radius 1 (dilation, erosion on
// the grey plane); the Harris corner detector (with its read-back and scan)
// has no FFmpeg equivalent and prints our rate only. Prints the ratio of
// frames per second per filter.
#include <memory>

#include "FilterComparison.h"
#include "pix/filters/PixCannyEdgeDetectionFilter.h"
#include "pix/filters/PixDilationFilter.h"
#include "pix/filters/PixErosionFilter.h"
#include "pix/filters/PixHarrisCornerDetectionFilter.h"
#include "pix/filters/PixSobelEdgeDetectionFilter.h"

namespace {

std::vector<filterbench::Case> cases() {
  const pix::PixSize full{filterbench::kWidth, filterbench::kHeight};
  return {
      {"sobel", [] { return filterbench::stage(std::make_shared<pix::PixSobelEdgeDetectionFilter>()); }, full,
       "format=gray,sobel,format=rgba"},
      {"canny", [] { return filterbench::stage(std::make_shared<pix::PixCannyEdgeDetectionFilter>()); }, full,
       "format=gray,edgedetect=low=0.1:high=0.4,format=rgba"},
      {"harris",
       [] {
         auto f = std::make_shared<pix::PixHarrisCornerDetectionFilter>();
         f->setCornersDetectedBlock([](const GLfloat*, unsigned, const plat::MediaTime&) {});
         return filterbench::stage(f);
       },
       full, ""},
      {"dilation_radius1", [] { return filterbench::stage(std::make_shared<pix::PixDilationFilter>(1)); }, full,
       "format=gray,dilation,format=rgba"},
      {"erosion_radius1", [] { return filterbench::stage(std::make_shared<pix::PixErosionFilter>(1)); }, full,
       "format=gray,erosion,format=rgba"},
  };
}

}  // namespace

int main(int argc, char** argv) { return filterbench::runComparison(argc, argv, cases()); }

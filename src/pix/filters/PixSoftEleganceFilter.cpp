/*
 * Builds the soft elegance look as a filter group of four stages: a first lookup grade, a blur of
 * that graded image, an alpha blend of the grade with its blur, and a second lookup grade. Both
 * lookup pictures are loaded by file name, with kMissing as the message to report if one cannot be
 * found.
 */
#include "pix/filters/PixSoftEleganceFilter.h"

#include "pix/filters/PixAlphaBlendFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixLookupFilter.h"

namespace pix {

namespace {
const char* const kMissing =
    "To use PixSoftEleganceFilter you need to add lookup_soft_elegance_1.png and lookup_soft_elegance_2.png from "
    "Pix/framework/Resources to your application bundle.";
}  // namespace

PixSoftEleganceFilter::PixSoftEleganceFilter() {
  lookupImageSource1_ = loadLookupImage("lookup_soft_elegance_1.png", kMissing);
  lookupImageSource2_ = loadLookupImage("lookup_soft_elegance_2.png", kMissing);
  auto lookup1 = std::make_shared<PixLookupFilter>();
  auto blur = std::make_shared<PixGaussianBlurFilter>();
  auto blend = std::make_shared<PixAlphaBlendFilter>();
  auto lookup2 = std::make_shared<PixLookupFilter>();
  for (const std::shared_ptr<PixOutput>& member : std::vector<std::shared_ptr<PixOutput>>{lookup1, blur, blend, lookup2})
    addFilter(member);
  // Each lookup filter gets its lookup picture through attach, in addition to the image it grades.
  attach(lookupImageSource1_, lookup1);
  blur->setBlurRadiusInPixels(10.0f);
  lookup1->addTarget(blur);
  lookup1->addTarget(blend);
  // The blur goes to the blend's second input (location 1), so the graded image is the base and
  // the blur is mixed over it at 0.14.
  blur->addTarget(blend, 1);
  blend->setMix(0.14f);
  blend->addTarget(lookup2);
  attach(lookupImageSource2_, lookup2);
  setInitialFilters({lookup1});
  setTerminalFilter(lookup2);
}

}  // namespace pix

// The lookup filter against the shared CPU reference of the lookup images,
// and the ready-made looks against their hand-wired chains.
#include <gtest/gtest.h>

#include "lookupgen/LookupReference.h"
#include "lookupgen/Looks.h"
#include "pix/filters/PixAlphaBlendFilter.h"
#include "pix/filters/PixGaussianBlurFilter.h"
#include "pix/filters/PixLookupFilter.h"
#include "pix/filters/PixSoftEleganceFilter.h"
#include "pix/filters/PixTessalineFilter.h"
#include "pix/filters/PixVelmoraFilter.h"
#include "pix/filters/FilterHarness.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "support/TestEnvironment.h"

using namespace pix;
using namespace vxtest::filters;

namespace {

// Copies every value of the reference image's rgba() into a new square PixImage of kSize per side,
// starting at its data pointer, so the lookup image and the PixImage must have the same size and
// layout; the result can then feed a filter's table input.
std::shared_ptr<PixPicture> lookupPicture(const lookupgen::LookupImage& image) {
  auto pixImage = std::make_shared<PixImage>(lookupgen::LookupImage::kSize, lookupgen::LookupImage::kSize);
  std::copy(image.rgba().begin(), image.rgba().end(), pixImage->data());
  return PixPicture::create(pixImage);
}

// CPU expectation for a lookup filter: each pixel is mapped through lookupgen::applyLookup on the
// same table, and the two position arguments are ignored.
Picture lookedUp(const Picture& in, const lookupgen::LookupImage& image) {
  return pointwise(in, [&](const Rgba& c, float, float) { return lookupgen::applyLookup(image, c); });
}

// A picture with every blue level between tiles and the extremes.
Picture colours() {
  // Pixel (1, 0) becomes opaque white so the test can read the table's far corner, and (3, 0) gets
  // alpha 0.25 to check that alpha passes through; quantising keeps the CPU reference on the same
  // levels the GPU texture reads.
  Picture p = Picture::synthetic(16, 8);
  p.at(1, 0) = {1, 1, 1, 1};
  p.at(3, 0) = {0.5f, 0.5f, 0.5f, 0.25f};
  return quantised(p);
}

// A bundle of its own holding the looks' lookup images for one test.
class LookBundle {
 public:
  // Members are built in declaration order, so env_ exists before previous_ is initialised and its
  // root() is usable here. setMain installs a bundle rooted in that fresh directory and hands back
  // the former main bundle, which the destructor puts back.
  LookBundle() : previous_(plat::Bundle::setMain(std::make_shared<plat::Bundle>(env_.root()))) {
    for (const char* name : {"velmora", "tessaline", "soft_elegance_1", "soft_elegance_2"}) {
      const auto* look = lookupgen::findLook(name);
      // A failed write is reported but the loop goes on, so a look filter built later would not
      // find its image.
      EXPECT_TRUE(plat::writeFileAtomically(env_.root() + "/lookup_" + name + ".png", look->image().encodePNG()).ok());
    }
  }
  // Restoring the former main bundle keeps this test's files out of later tests; env_ is destroyed
  // only after this body runs.
  ~LookBundle() { plat::Bundle::setMain(previous_); }

 private:
  vxtest::TestEnvironment env_;
  std::shared_ptr<plat::Bundle> previous_;
};

}  // namespace

class PixLookupTest : public vxtest::GlTest {};

TEST_F(PixLookupTest, MatchesTheReference) {
  const Picture in = colours();
  for (const char* name : {"identity", "velmora", "autumn"}) {
    const auto image = lookupgen::findLook(name)->image();
    auto lookup = std::make_shared<PixLookupFilter>();
    auto table = lookupPicture(image);
    // The table goes to the lookup filter's second input (index 1) and is processed once before
    // rendering, so it is in place when the picture under test arrives through the first input.
    table->addTarget(lookup, 1);
    vxtest::processAndWait(*table);
    auto out = render(lookup, in);
    EXPECT_TRUE(picturesNear(out, lookedUp(in, image), 1)) << name;
    if (std::string(name) == "identity") {
      EXPECT_TRUE(picturesNear(out, in, 1));
    }
    // White at (1, 0) must come out as this texel's red within one level.
    const auto corner = image.texel(511, 511);  // white reads tile 63's far corner
    EXPECT_NEAR(out.at(1, 0)[0], corner[0], 1 / 255.0f) << name;
    // Exact comparison: the lookup changes colour only, so alpha 0.25 must survive byte for byte.
    EXPECT_EQ(out.at(3, 0)[3], in.at(3, 0)[3]) << name;  // alpha passes
  }
}

TEST_F(PixLookupTest, LooksEqualTheirHandWiredChains) {
  LookBundle bundle;
  const Picture in = colours();
  const auto velmora = lookupgen::findLook("velmora")->image();
  auto velmoraLook = std::make_shared<PixVelmoraFilter>();
  // With LookBundle installed the look filters load their png tables, and each must agree with a
  // single CPU lookup within one level.
  EXPECT_TRUE(picturesNear(render(velmoraLook, in), lookedUp(in, velmora), 1));
  auto tessaline = std::make_shared<PixTessalineFilter>();
  EXPECT_TRUE(picturesNear(render(tessaline, in), lookedUp(in, lookupgen::findLook("tessaline")->image()), 1));

  // Soft elegance: lookup 1 -> (blur 10 -> alpha blend at 1, and alpha blend at 0) -> lookup 2.
  auto lookup1 = std::make_shared<PixLookupFilter>();
  auto blur = std::make_shared<PixGaussianBlurFilter>();
  auto blend = std::make_shared<PixAlphaBlendFilter>();
  auto lookup2 = std::make_shared<PixLookupFilter>();
  auto table1 = lookupPicture(lookupgen::findLook("soft_elegance_1")->image());
  auto table2 = lookupPicture(lookupgen::findLook("soft_elegance_2")->image());
  // Each table is processed right after being attached, as in the first test, before the rest of
  // the chain is wired.
  table1->addTarget(lookup1, 1);
  vxtest::processAndWait(*table1);
  blur->setBlurRadiusInPixels(10);
  // lookup1 feeds both the blur and the blend's first input; the blur feeds the blend's second
  // input, and the blend's output feeds lookup2.
  lookup1->addTarget(blur);
  lookup1->addTarget(blend);
  blur->addTarget(blend, 1);
  blend->setMix(0.14f);
  blend->addTarget(lookup2);
  table2->addTarget(lookup2, 1);
  vxtest::processAndWait(*table2);
  const Picture bigger = quantised(Picture::synthetic(40, 30));
  // Frames enter at lookup1 and the result is read from lookup2's output.
  auto chain = render(lookup1, *lookup2, bigger);
  auto soft = std::make_shared<PixSoftEleganceFilter>();
  // Tolerance 0: the ready-made filter must reproduce the hand-wired chain byte for byte.
  EXPECT_TRUE(picturesNear(render(soft, bigger), chain, 0));
  // The glow changes the picture: the chain is not just the two lookups.
  auto plain = lookedUp(lookedUp(bigger, lookupgen::findLook("soft_elegance_1")->image()),
                        lookupgen::findLook("soft_elegance_2")->image());
  // At least one pixel must differ from two plain lookups, so the blur and blend stage has an
  // effect.
  EXPECT_FALSE(picturesNear(chain, plain, 0));
}

TEST_F(PixLookupTest, MissingLookupImageStops) {
  // The threadsafe style runs the dying statement in a fresh run of the test binary rather than in
  // a fork of the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        vxtest::TestEnvironment env;
        plat::Bundle::setMain(std::make_shared<plat::Bundle>(env.root()));
        PixVelmoraFilter look;
      },
      "To use PixVelmoraFilter you need to add lookup_velmora.png from Pix/framework/Resources to your application "
      "bundle.");
}

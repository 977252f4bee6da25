// The library's filter classes as configurations name them: each can be made
// and takes each listed setter, a configuration file builds the chain a hand
// would wire, and nothing off the lists can be called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookupgen/Looks.h"
#include "pix/PixFilterConfiguration.h"
#include "pix/PixFilterPipeline.h"
#include "pix/PixSepiaFilter.h"
#include "pix/filters/PixBrightnessFilter.h"
#include "pix/filters/PixFilterRegistry.h"
#include "pix/filters/PixHSBFilter.h"
#include "pix/filters/PixToneCurveFilter.h"
#include "pix/filters/PixZoomBlurFilter.h"
#include "pix/filters/FilterHarness.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/PropertyList.h"
#include "support/TestEnvironment.h"

namespace filter_registry_test {

// A bundle of its own with the lookup images the looks load when made.
class RegistryBundle {
 public:
  // Installs a new main bundle rooted at the test environment's directory and keeps what setMain
  // returns, so the destructor can put the earlier bundle back.
  RegistryBundle() : previous_(plat::Bundle::setMain(std::make_shared<plat::Bundle>(env_.root()))) {
    // The looks whose lookup images must exist before look filters are made; each image is written
    // as lookup_<name>.png in the bundle root.
    for (const char* name : {"velmora", "tessaline", "soft_elegance_1", "soft_elegance_2"}) {
      // Each name must be one findLook knows, because the result is dereferenced on the next line.
      const auto* look = lookupgen::findLook(name);
      // EXPECT rather than ASSERT: a failed write is reported, but the constructor still writes
      // the remaining images.
      EXPECT_TRUE(plat::writeFileAtomically(env_.root() + "/lookup_" + name + ".png", look->image().encodePNG()).ok());
    }
  }
  // Restores the earlier main bundle, so later tests no longer resolve files in this directory.
  ~RegistryBundle() { plat::Bundle::setMain(previous_); }

 private:
  // Declared before previous_ so it is built first, since the initialiser for previous_ reads
  // env_.root(); it is also destroyed after the destructor body has restored the old bundle.
  vxtest::TestEnvironment env_;
  std::shared_ptr<plat::Bundle> previous_;
};

// A harmless argument of each kind.
pix::PixFilterArgument sampleArgument(pix::PixFilterClass::ArgumentKind kind) {
  using Kind = pix::PixFilterClass::ArgumentKind;
  // Maps each argument kind to one value a setter of that kind accepts. Float, Integer and
  // Unsigned all share 1.0f, and the call does any conversion.
  switch (kind) {
    // For methods that take no argument, such as reset.
    case Kind::None: return {};
    case Kind::Float:
    case Kind::Integer:
    case Kind::Unsigned: return 1.0f;
    case Kind::Point: return pix::PixPoint{0.5f, 0.5f};
    case Kind::String: return std::string("x");
    case Kind::Numbers: return std::vector<float>{0.5f};
    // Three points with rising x from (0,0) to (1,1), in the shape of a tone curve's control
    // points.
    case Kind::Points: return std::vector<pix::PixPoint>{{0, 0}, {0.5f, 0.6f}, {1, 1}};
  }
  // Reached only for a value outside the listed kinds.
  return {};
}

// Five filters in the order of the hand-wired chain, each with its settings. Each Attributes key
// is a method name, ending in a colon when the method takes an argument. Each value is a typed
// string such as float(0.5). The no-argument reset gets an empty string, and it runs before
// rotateHue, as it does by hand.
const char* const kChainPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>Filters</key>
  <array>
    <dict>
      <key>FilterName</key><string>PixSepiaFilter</string>
      <key>Attributes</key>
      <dict><key>setIntensity:</key><string>float(0.5)</string></dict>
    </dict>
    <dict>
      <key>FilterName</key><string>PixToneCurveFilter</string>
      <key>Attributes</key>
      <dict>
        <key>setRGBControlPoints:</key>
        <array><string>CGPoint(0, 0.1)</string><string>CGPoint(0.5, 0.6)</string><string>CGPoint(1, 0.9)</string></array>
      </dict>
    </dict>
    <dict>
      <key>FilterName</key><string>PixHSBFilter</string>
      <key>Attributes</key>
      <dict><key>reset</key><string></string><key>rotateHue:</key><string>float(40)</string></dict>
    </dict>
    <dict>
      <key>FilterName</key><string>PixZoomBlurFilter</string>
      <key>Attributes</key>
      <dict>
        <key>setBlurCenter:</key><string>CGPoint(0.25, 0.75)</string>
        <key>setBlurSize:</key><string>float(0.5)</string>
      </dict>
    </dict>
    <dict><key>FilterName</key><string>PixBrightnessFilter</string>
      <key>Attributes</key><dict><key>setBrightness:</key><string>float(0.1)</string></dict>
    </dict>
  </array>
</dict>
</plist>
)";

}  // namespace filter_registry_test

class PixFilterRegistryTest : public vxtest::GlTest {};

TEST_F(PixFilterRegistryTest, EveryClassIsMadeAndTakesEveryListedMethod) {
  // Must exist before the loop, because some classes load their lookup images from the bundle when
  // made.
  filter_registry_test::RegistryBundle bundle;
  const auto& registry = pix::PixFilterRegistry::shared();
  const auto names = registry.classNames();
  // A lower bound, so a registry that lists only a few classes fails.
  EXPECT_GE(names.size(), 80u);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const pix::PixFilterClass* filterClass = registry.filterClassNamed(name);
    ASSERT_NE(filterClass, nullptr);
    // Each listed name must find its class, and that class must report the same name.
    EXPECT_EQ(filterClass->name(), name);
    auto filter = filterClass->make();
    ASSERT_NE(filter, nullptr);
    // Every made filter must be usable as an input in a chain.
    EXPECT_NE(std::dynamic_pointer_cast<pix::PixInput>(filter), nullptr);
    // A setter bound to a class the filter does not derive from stops here.
    for (const auto& method : filterClass->methodNames())
      filterClass->methodNamed(method)->call(*filter, filter_registry_test::sampleArgument(
                                                          filterClass->methodNamed(method)->kind));
  }
  // Waits on an empty synchronous dispatch, so work the setters queued runs before the bundle and
  // the filters go away.
  pix::dispatchSyncOnContextQueue([] {});
}

TEST_F(PixFilterRegistryTest, ConfigurationFileRendersAsTheHandWiredChain) {
  namespace fx = vxtest::filters;
  // The hand-wired chain sets the same values, in the same order, as each entry in kChainPlist.
  const fx::Picture picture = fx::Picture::synthetic(16, 12);

  auto sepia = std::make_shared<pix::PixSepiaFilter>();
  sepia->setIntensity(0.5f);
  auto curve = std::make_shared<pix::PixToneCurveFilter>();
  curve->setRGBControlPoints({{0, 0.1f}, {0.5f, 0.6f}, {1, 0.9f}});
  auto hsb = std::make_shared<pix::PixHSBFilter>();
  hsb->reset();
  hsb->rotateHue(40);
  auto zoom = std::make_shared<pix::PixZoomBlurFilter>();
  zoom->setBlurCenter({0.25f, 0.75f});
  zoom->setBlurSize(0.5f);
  auto brightness = std::make_shared<pix::PixBrightnessFilter>();
  brightness->setBrightness(0.1f);
  // Links the filters in the plist's array order: sepia, curve, hsb, zoom, brightness.
  sepia->addTarget(curve);
  curve->addTarget(hsb);
  hsb->addTarget(zoom);
  zoom->addTarget(brightness);
  // Feeds the picture into sepia and reads the result from brightness, the end of the chain.
  const fx::Picture byHand = fx::render(sepia, *brightness, picture);
  ASSERT_EQ(byHand.width, 16);

  vxtest::TempDir dir;
  const std::string path = dir.file("chain.plist");
  // Written to a file because the pipeline is built from a path.
  ASSERT_TRUE(plat::writeFileAtomically(path, filter_registry_test::kChainPlist).ok());
  auto source = pix::PixPicture::create(picture.toImage());
  auto pipeline =
      pix::PixFilterPipeline::createWithConfigurationFile(path, pix::PixFilterRegistry::shared(), source, nullptr);
  ASSERT_TRUE(pipeline);
  // One filter for each dict in the Filters array.
  ASSERT_EQ(pipeline->filters().size(), 5u);
  // Runs the source frame through the pipeline before the frame is read.
  vxtest::processAndWait(*source);
  auto frame = pipeline->newCGImageFromCurrentFilteredFrameWithOrientation(pix::PixImageOrientation::Up);
  ASSERT_TRUE(frame);
  // Tolerance 0: the file-built chain must match the hand-wired result exactly.
  EXPECT_TRUE(fx::picturesNear(fx::Picture::fromImage(*frame), byHand, 0));
  // The chain does change the picture.
  EXPECT_FALSE(fx::picturesNear(byHand, picture, 2));
}

TEST_F(PixFilterRegistryTest, OnlyListedClassesAndMethodsCanBeNamed) {
  const auto& registry = pix::PixFilterRegistry::shared();
  // Builds a configuration with one sepia filter and a single attribute. Each case then differs
  // only in the method name and its argument.
  auto sepiaWith = [](const std::string& method, plat::Value value) -> plat::Value {
    return plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{
                                            {"FilterName", "PixSepiaFilter"},
                                            {"Attributes", plat::Dictionary{{method, std::move(value)}}}}}}};
  };
  // Refused cases: sepia methods that are not on its list, another class's setter, and class names
  // the registry does not list.
  const plat::Value refused[] = {
      sepiaWith("removeAllTargets", ""),
      sepiaWith("deleteOutputTexture", ""),
      sepiaWith("setInputRotation:", "float(2)"),
      sepiaWith("setBrightness:", "float(1)"),  // another class's setter
      plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{{"FilterName", "PixTextureReadBack"}}}}},
      plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{{"FilterName", "PixFilterPipeline"}}}}},
  };
  // Every refused configuration must fail to read.
  for (const auto& configuration : refused) EXPECT_FALSE(pix::PixFilterConfiguration::read(configuration, registry).ok());
  // With the same shape and a listed setter, reading succeeds. So the refusals come from the names
  // alone.
  EXPECT_TRUE(pix::PixFilterConfiguration::read(sepiaWith("setIntensity:", "float(1)"), registry).ok());
}

// The filter pipeline: rewiring the chain on every change of the list, the
// frame operations, and pipelines built from configurations.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pix/PixFilter.h"
#include "pix/PixFilterClass.h"
#include "pix/PixFilterClassLookup.h"
#include "pix/PixFilterPipeline.h"
#include "pix/PixImage.h"
#include "pix/PixPicture.h"
#include "pix/RecordingTarget.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/PropertyList.h"
#include "support/GlTestHarness.h"
#include "support/TestEnvironment.h"

namespace filter_pipeline_test {

// A pass-through filter that records the calls a configuration makes.
class ProbeFilter : public pix::PixFilter {
 public:
  // Each call is recorded as text in the order it arrives, so a test can compare the whole
  // sequence at once; std::to_string on a float prints six decimals, so 0.5 becomes "0.500000".
  std::vector<std::string> calls;
  void setIntensity(float value) { calls.push_back("intensity " + std::to_string(value)); }
  void setCenter(pix::PixPoint p) { calls.push_back("center " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void setTitle(const std::string& title) { calls.push_back("title " + title); }
  void reset() { calls.push_back("reset"); }
};

// Resolves the single name "ProbeFilter" and gives null for any other name; the pipeline reaches
// filters only through this lookup.
class ProbeLookup : public pix::PixFilterClassLookup {
 public:
  // Counts every ProbeFilter the class's factory creates; the unreadable-configuration test
  // expects it to stay at zero, so a bad attribute has to be found before any filter is made.
  int made = 0;
  ProbeLookup() {
    // Setter keys carry a trailing colon and take one argument, while "reset" is a method taking
    // none; a configuration's attribute keys are matched against exactly these names.
    probe_.setter("setIntensity:", &ProbeFilter::setIntensity)
        .setter("setCenter:", &ProbeFilter::setCenter)
        .setter("setTitle:", &ProbeFilter::setTitle)
        .method("reset", &ProbeFilter::reset);
  }
  // Returns the address of a member, so the lookup has to outlive every use of the class it hands
  // out.
  const pix::PixFilterClass* filterClassNamed(const std::string& name) const override {
    return name == "ProbeFilter" ? &probe_ : nullptr;
  }

 private:
  // The factory captures this and bumps made, so it relies on made, declared earlier, being
  // initialised first and on the lookup still being alive when a pipeline makes its filters.
  pix::PixFilterClass probe_{"ProbeFilter", [this] {
                               ++made;
                               return std::shared_ptr<pix::PixOutput>(std::make_shared<ProbeFilter>());
                             }};
};

// A plain PixFilter with the default shader; the frames test expects the input colour unchanged
// after two of them.
std::shared_ptr<pix::PixFilter> passThrough() { return std::make_shared<pix::PixFilter>(); }

// The objects met from the input on, following each one's single target.
std::vector<const void*> chainFrom(const std::shared_ptr<pix::PixOutput>& input) {
  // Pointers are kept as const void* so filters and the recording output, which have unrelated
  // types, compare as plain addresses.
  std::vector<const void*> chain;
  pix::PixOutput* at = input.get();
  while (at) {
    auto targets = at->targets();
    // The walk stops at an object with no target or with several, so a leftover extra target shows
    // up as a chain that is cut short and no longer matches.
    if (targets.size() != 1) break;
    chain.push_back(targets[0].get());
    // The cast gives null for a target that is only an input, such as the recording output, which
    // ends the walk after that target has been recorded.
    at = dynamic_cast<pix::PixOutput*>(targets[0].get());
  }
  return chain;
}

// Builds the sequence chainFrom should produce for a correctly wired pipeline: every filter in
// list order, then the output.
std::vector<const void*> expectedChain(const pix::PixFilterPipeline::Filters& filters,
                                       const std::shared_ptr<pix::PixInput>& output) {
  std::vector<const void*> chain;
  // Casting through PixFilter to its PixInput base gives the address a target list holds; with
  // several bases the PixOutput and PixInput addresses of one object can differ.
  for (const auto& f : filters) chain.push_back(static_cast<const pix::PixInput*>(dynamic_cast<pix::PixFilter*>(f.get())));
  // The output always closes the chain, so an empty list expects the input to feed the output
  // directly.
  chain.push_back(output.get());
  return chain;
}

// Two ProbeFilter entries, and only the second carries attributes, so the first one should receive
// no calls at all.
plat::Value probeConfiguration(plat::Dictionary attributes) {
  return plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{{"FilterName", "ProbeFilter"}},
                                                  plat::Dictionary{{"FilterName", "ProbeFilter"},
                                                                   {"Attributes", std::move(attributes)}}}}};
}

}  // namespace filter_pipeline_test

// Every test gets a fresh 2x2 solid-colour picture as input and a fresh recording target as
// output.
class PixFilterPipelineTest : public vxtest::GlTest {
 protected:
  // The packed colour 0x336699ff is what the frames test expects back at pixel (1, 1) after the
  // filters.
  std::shared_ptr<pix::PixPicture> input = pix::PixPicture::create(vxtest::solidImage(2, 2, 0x336699ff));
  std::shared_ptr<vxtest::RecordingTarget> output = std::make_shared<vxtest::RecordingTarget>();
};

// A target attached before the pipeline is built has to be dropped, leaving the output as the
// input's only target; with no filters, all four frame getters return null.
TEST_F(PixFilterPipelineTest, EmptyListFeedsTheInputStraightToTheOutputAlone) {
  auto stranger = std::make_shared<vxtest::RecordingTarget>();
  input->addTarget(stranger);
  pix::PixFilterPipeline pipeline({}, input, output);
  ASSERT_EQ(input->targets().size(), 1u);
  EXPECT_EQ(input->targets()[0], output);
  EXPECT_EQ(pipeline.currentFilteredFrame(), nullptr);
  EXPECT_EQ(pipeline.newCGImageFromCurrentFilteredFrame(), nullptr);
  EXPECT_EQ(pipeline.currentFilteredFrameWithOrientation(pix::PixImageOrientation::Left), nullptr);
  EXPECT_EQ(pipeline.newCGImageFromCurrentFilteredFrameWithOrientation(pix::PixImageOrientation::Left), nullptr);
}

// After each change of the list, the input must reach every filter in list order and then the
// output, with no object keeping a second target.
TEST_F(PixFilterPipelineTest, EveryChangeOfTheListRewiresTheChain) {
  using filter_pipeline_test::chainFrom;
  using filter_pipeline_test::expectedChain;
  auto a = filter_pipeline_test::passThrough(), b = filter_pipeline_test::passThrough(),
       c = filter_pipeline_test::passThrough(), d = filter_pipeline_test::passThrough();
  a->addTarget(std::make_shared<vxtest::RecordingTarget>());  // a member's own targets go too
  pix::PixFilterPipeline pipeline({a, b}, input, output);
  EXPECT_EQ(chainFrom(input), expectedChain({a, b}, output));

  pipeline.addFilter(c);
  EXPECT_EQ(chainFrom(input), expectedChain({a, b, c}, output));
  // Index 0 inserts at the front, so the list becomes d, a, b, c.
  pipeline.addFilter(d, 0);
  EXPECT_EQ(chainFrom(input), expectedChain({d, a, b, c}, output));
  // Index 2 of d, a, b, c is b, which the new filter takes the place of.
  pipeline.replaceFilterAtIndex(2, filter_pipeline_test::passThrough());
  // The list is copied after the replacement so that the new filter, known only to the pipeline,
  // can be named in the expected chain.
  auto replaced = pipeline.filters();
  EXPECT_NE(replaced[2], b);
  EXPECT_EQ(chainFrom(input), expectedChain(replaced, output));

  // Removing the last re-attaches the output to the new last and drops the
  // removed one from the chain.
  pipeline.removeFilterAtIndex(3);
  EXPECT_EQ(chainFrom(input), expectedChain({d, a, replaced[2]}, output));
  // Checks the new last filter directly: the output must be its only target once c is gone.
  EXPECT_TRUE(replaced[2]->targets().size() == 1 && replaced[2]->targets()[0] == output);

  // replaceAllFilters swaps the whole list in one call, leaving only c between the input and the
  // output.
  pipeline.replaceAllFilters({c});
  EXPECT_EQ(chainFrom(input), expectedChain({c}, output));
  pipeline.removeAllFilters();
  // With the list emptied the chain is just input to output, as in the empty-list test.
  EXPECT_EQ(chainFrom(input), expectedChain({}, output));
  EXPECT_TRUE(pipeline.filters().empty());
}

// One frame pushed from the picture passes through both filters to the output, and the frame read
// from the pipeline comes from its last filter with the input colour intact.
TEST_F(PixFilterPipelineTest, FramesRunThroughTheChainAndComeFromTheLastFilter) {
  pix::PixFilterPipeline pipeline({filter_pipeline_test::passThrough(), filter_pipeline_test::passThrough()}, input,
                                  output);
  vxtest::processAndWait(*input);
  EXPECT_EQ(output->frames, 1);
  auto frame = pipeline.newCGImageFromCurrentFilteredFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(vxtest::pixelAt(*frame, 1, 1), 0x336699ffu);
}

// The second entry's attribute values name their types: float(0.5), CGPoint(0.25, 0.75) and
// NSString(abc) reach the typed setters, while reset's value is ignored.
TEST_F(PixFilterPipelineTest, ConfigurationMakesTheFiltersAndCallsTheirSetters) {
  filter_pipeline_test::ProbeLookup lookup;
  auto pipeline = pix::PixFilterPipeline::createWithConfiguration(
      filter_pipeline_test::probeConfiguration({{"setIntensity:", "float(0.5)"},
                                                {"setCenter:", "CGPoint(0.25, 0.75)"},
                                                {"setTitle:", "NSString(abc)"},
                                                {"reset", "anything"}}),
      lookup, input, output);
  ASSERT_TRUE(pipeline);
  auto filters = pipeline->filters();
  ASSERT_EQ(filters.size(), 2u);
  auto* first = dynamic_cast<filter_pipeline_test::ProbeFilter*>(filters[0].get());
  auto* second = dynamic_cast<filter_pipeline_test::ProbeFilter*>(filters[1].get());
  ASSERT_TRUE(first && second);
  // The first entry has no attributes, so no setter or method was called on it.
  EXPECT_TRUE(first->calls.empty());
  // Called in the order of the names.
  EXPECT_EQ(second->calls, (std::vector<std::string>{"reset", "center 0.250000,0.750000", "intensity 0.500000",
                                                     "title abc"}));
  // A pipeline built from a configuration is wired the same way as one built from a list.
  EXPECT_EQ(filter_pipeline_test::chainFrom(input), filter_pipeline_test::expectedChain(filters, output));
}

// One value names int for a setter that takes a float and the other has no type around it; each
// makes creation return null and log the parse message, and the input keeps the target it already
// had.
TEST_F(PixFilterPipelineTest, UnreadableConfigurationLogsBuildsNothingAndLeavesTheInputAlone) {
  auto stranger = std::make_shared<vxtest::RecordingTarget>();
  input->addTarget(stranger);
  const plat::Value bad[] = {filter_pipeline_test::probeConfiguration({{"setIntensity:", "int(3)"}}),
                             filter_pipeline_test::probeConfiguration({{"setIntensity:", "3"}})};
  for (const auto& configuration : bad) {
    // A fresh lookup for every configuration makes made count only that attempt.
    filter_pipeline_test::ProbeLookup lookup;
    plat::LogCapture log;
    EXPECT_EQ(pix::PixFilterPipeline::createWithConfiguration(configuration, lookup, input, output), nullptr);
    EXPECT_TRUE(log.contains("Sorry, a parsing error occurred."));
    EXPECT_EQ(lookup.made, 0);
  }
  // Failed creation never touched the input's targets, so the stranger is still its only one.
  EXPECT_EQ(input->targets().size(), 1u);
  EXPECT_EQ(input->targets()[0], stranger);
}

TEST_F(PixFilterPipelineTest, ConfigurationFileIsAPropertyList) {
  vxtest::TempDir dir;
  filter_pipeline_test::ProbeLookup lookup;
  const std::string good = dir.file("good.plist"), broken = dir.file("broken.plist");
  // The same two-filter configuration is written out as a property list, so the file route reads
  // what the in-memory route takes.
  ASSERT_TRUE(plat::writeFileAtomically(good, plat::writePropertyList(filter_pipeline_test::probeConfiguration(
                                                   {{"setIntensity:", "float(2)"}}))).ok());
  // This file stops in the middle of the dictionary, so it cannot be parsed.
  ASSERT_TRUE(plat::writeFileAtomically(broken, "<plist><dict><key>Filters</key>").ok());
  auto pipeline = pix::PixFilterPipeline::createWithConfigurationFile(good, lookup, input, output);
  ASSERT_TRUE(pipeline);
  EXPECT_EQ(pipeline->filters().size(), 2u);
  // A broken file and a file that does not exist both return null and log the same parse message.
  for (const auto& path : {broken, dir.file("missing.plist")}) {
    plat::LogCapture log;
    EXPECT_EQ(pix::PixFilterPipeline::createWithConfigurationFile(path, lookup, input, output), nullptr);
    EXPECT_TRUE(log.contains("Sorry, a parsing error occurred."));
  }
}

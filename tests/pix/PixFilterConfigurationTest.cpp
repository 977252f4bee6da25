// Reading filter configurations: the "type(arguments)" texts, the typed
// setters a class offers, and configurations that must be refused whole.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pix/PixFilterArgumentMatch.h"
#include "pix/PixFilterClass.h"
#include "pix/PixFilterClassLookup.h"
#include "pix/PixFilterConfiguration.h"

namespace filter_configuration_test {

// Offers one method of each argument kind; makes no filter.
class FakeLookup : public pix::PixFilterClassLookup {
 public:
  // The probe's factory returns an empty pointer, so reading a configuration here never needs a
  // working filter.
  FakeLookup() {
    pix::PixFilterClass probe("Probe", [] { return std::shared_ptr<pix::PixOutput>(); });
    using Kind = pix::PixFilterClass::ArgumentKind;
    const std::map<std::string, Kind> methods = {
        {"setIntensity:", Kind::Float},   {"setCenter:", Kind::Point},      {"setTitle:", Kind::String},
        {"setLevels:", Kind::Unsigned},   {"setTint:", Kind::Integer},      {"setWeights:", Kind::Numbers},
        {"setCurve:", Kind::Points},      {"reset", Kind::None}};
    // Every method's handler does nothing; only the reading and type checks are under test.
    for (const auto& [name, kind] : methods) probe.addMethod(name, {kind, [](pix::PixOutput&, const pix::PixFilterArgument&) {}});
    classes_.emplace("Probe", std::move(probe));
  }
  // Unknown names give nullptr, which the reader treats as an unknown class.
  const pix::PixFilterClass* filterClassNamed(const std::string& name) const override {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, pix::PixFilterClass> classes_;
};

// Builds {"Filters": [{"FilterName": "Probe", "Attributes": {attribute: value}}]}, a one-entry,
// one-attribute configuration.
plat::Value probeWith(const std::string& attribute, plat::Value value) {
  return plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{
                                          {"FilterName", "Probe"},
                                          {"Attributes", plat::Dictionary{{attribute, std::move(value)}}}}}}};
}

// The one argument a one-attribute configuration passes, or the error text.
struct ReadArgument {
  bool ok = false;
  pix::PixFilterArgument argument;
  std::string error;
};

// On failure returns the error's text. On success it expects exactly one entry with one call and
// returns that call's argument.
ReadArgument readOne(const std::string& attribute, plat::Value value) {
  FakeLookup lookup;
  auto read = pix::PixFilterConfiguration::read(probeWith(attribute, std::move(value)), lookup);
  if (!read) return {false, {}, read.error().localizedDescription()};
  EXPECT_EQ(read->entries().size(), 1u);
  EXPECT_EQ(read->entries()[0].calls.size(), 1u);
  return {true, read->entries()[0].calls[0].argument, {}};
}

}  // namespace filter_configuration_test

TEST(PixFilterArgumentMatchTest, FindsTypeAndArgumentsAsTheExpressionDoes) {
  struct Case {
    const char* text;
    bool found;
    const char* type;
    const char* first;
    const char* second;  // null: no second group
  };
  // Only the types float, CGPoint and NSString match, and case matters. The first group is the
  // text before the first comma, and the second is the text after the last comma, so "1,2,3"
  // yields 1 and 3.
  const Case cases[] = {
      {"float(0.5)", true, "float", "0.5", nullptr},
      {"CGPoint(0.25, 0.75)", true, "CGPoint", "0.25", "0.75"},
      {"NSString(abc)", true, "NSString", "abc", nullptr},
      {"float()", true, "float", "", nullptr},
      {"CGPoint(1,2,3)", true, "CGPoint", "1", "3"},
      {"CGPoint(1,\n 2)", true, "CGPoint", "1", "2"},      // blanks after a comma may break lines
      {"x float(2) y", true, "float", "2", nullptr},        // first match anywhere
      {"float(1)2)", true, "float", "1", nullptr},          // the first ")" ends it
      {"NSString(a(b)", true, "NSString", "a(b", nullptr},
      {"float(a\nb) float(3)", true, "float", "3", nullptr},  // no line break inside a group
      {"int(3)", false, "", "", nullptr},
      {"3", false, "", "", nullptr},
      {"float 3", false, "", "", nullptr},
      {"float(3", false, "", "", nullptr},
      {"Float(3)", false, "", "", nullptr},
      {"", false, "", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto match = pix::PixFilterArgumentMatch::find(c.text);
    ASSERT_EQ(match.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(match->type, c.type);
    EXPECT_EQ(match->first, c.first);
    EXPECT_EQ(match->second.has_value(), c.second != nullptr);
    if (c.second) {
      EXPECT_EQ(*match->second, c.second);
    }
  }
}

TEST(PixFilterArgumentMatchTest, LongHostileTextIsScannedInOnePass) {
  // Many openings without a closing parenthesis, commas that a backtracking
  // matcher would split every way: answered quickly either way.
  std::string openings;
  // 200000 unclosed "float(" openings in a row.
  for (int i = 0; i < 200000; ++i) openings += "float(";
  EXPECT_FALSE(pix::PixFilterArgumentMatch::find(openings).has_value());
  std::string commas = "CGPoint(" + std::string(200000, ',') + "x";
  EXPECT_FALSE(pix::PixFilterArgumentMatch::find(commas).has_value());
  // The same comma run followed by a closing parenthesis is a match.
  EXPECT_TRUE(pix::PixFilterArgumentMatch::find(commas + ")").has_value());
}

TEST(PixFilterConfigurationTest, ArgumentsReachTheSetterInTheirType) {
  using filter_configuration_test::readOne;
  auto number = readOne("setIntensity:", "float(0.5)");
  ASSERT_TRUE(number.ok) << number.error;
  EXPECT_EQ(std::get<float>(number.argument), 0.5f);

  auto point = readOne("setCenter:", "CGPoint(0.25, 0.75)");
  ASSERT_TRUE(point.ok) << point.error;
  EXPECT_EQ(std::get<pix::PixPoint>(point.argument), (pix::PixPoint{0.25f, 0.75f}));

  auto text = readOne("setTitle:", "NSString(abc)");
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(std::get<std::string>(text.argument), "abc");

  // Numbers read as the text's float value does: a leading number, else 0.
  EXPECT_EQ(std::get<float>(readOne("setIntensity:", "float( -1.5e1xyz)").argument), -15.0f);
  EXPECT_EQ(std::get<float>(readOne("setIntensity:", "float(abc)").argument), 0.0f);
  // A point given only one number gets 0 for y.
  EXPECT_EQ(std::get<pix::PixPoint>(readOne("setCenter:", "CGPoint(2)").argument), (pix::PixPoint{2, 0}));
  // The Unsigned and Integer setters take their values through "float(...)" text as well, as long
  // as the value fits the kind.
  EXPECT_EQ(std::get<float>(readOne("setLevels:", "float(4)").argument), 4.0f);
  EXPECT_EQ(std::get<float>(readOne("setTint:", "float(-20)").argument), -20.0f);

  // A string item in a number list is skipped, leaving {1, 2}, while a point item in the same list
  // refuses the configuration (see the cases below).
  auto weights = readOne("setWeights:", plat::Array{"float(1)", "float(2)", "NSString(ignored)"});
  ASSERT_TRUE(weights.ok) << weights.error;
  EXPECT_EQ(std::get<std::vector<float>>(weights.argument), (std::vector<float>{1, 2}));
  auto curve = readOne("setCurve:", plat::Array{"CGPoint(0, 0)", "CGPoint(0.5, 0.6)"});
  ASSERT_TRUE(curve.ok) << curve.error;
  EXPECT_EQ(std::get<std::vector<pix::PixPoint>>(curve.argument),
            (std::vector<pix::PixPoint>{{0, 0}, {0.5f, 0.6f}}));

  // A plain method's value is ignored.
  auto reset = readOne("reset", 42);
  ASSERT_TRUE(reset.ok) << reset.error;
  EXPECT_TRUE(std::holds_alternative<std::monostate>(reset.argument));
}

TEST(PixFilterConfigurationTest, HostileConfigurationsAreRefusedWhole) {
  using filter_configuration_test::probeWith;
  const plat::Value goodEntry = plat::Dictionary{{"FilterName", "Probe"}};
  struct Case {
    const char* what;
    plat::Value configuration;
  };
  // Each configuration must fail with an error in the configuration error domain. A number that is
  // not text is refused, as is 1e39 (beyond float range) and 3e9 (beyond the integer kind's
  // range). A colon must appear exactly when the method takes an argument, and the "Filters" key
  // is case sensitive.
  const Case cases[] = {
      {"int type", probeWith("setIntensity:", "int(3)")},
      {"bare number text", probeWith("setIntensity:", "3")},
      {"bare number", probeWith("setIntensity:", 3)},
      {"dictionary argument", probeWith("setIntensity:", plat::Dictionary{{"a", "float(1)"}})},
      {"point for a number", probeWith("setIntensity:", "CGPoint(1, 2)")},
      {"text for a number", probeWith("setIntensity:", "NSString(1)")},
      {"number for a point", probeWith("setCenter:", "float(1)")},
      {"number for a string", probeWith("setTitle:", "float(1)")},
      {"array for a number", probeWith("setIntensity:", plat::Array{"float(1)"})},
      {"text for an array", probeWith("setWeights:", "float(1)")},
      {"point in a number list", probeWith("setWeights:", plat::Array{"float(1)", "CGPoint(1, 2)"})},
      {"number in a point list", probeWith("setCurve:", plat::Array{"CGPoint(1, 2)", "float(1)"})},
      {"bad item in a list", probeWith("setWeights:", plat::Array{"float(1)", "int(2)"})},
      {"non-text in a list", probeWith("setWeights:", plat::Array{1.0})},
      {"number beyond a float", probeWith("setIntensity:", "float(1e39)")},
      {"fraction for an integer", probeWith("setLevels:", "float(2.5)")},
      {"negative for an unsigned", probeWith("setLevels:", "float(-1)")},
      {"integer out of range", probeWith("setTint:", "float(3e9)")},
      {"method not on the list", probeWith("removeAllTargets", "")},
      {"setter named without colon", probeWith("setIntensity", "float(1)")},
      {"plain method named with colon", probeWith("reset:", "float(1)")},
      {"unknown class", plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{{"FilterName", "dealloc"}}}}}},
      {"class name not text", plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{{"FilterName", 1}}}}}},
      {"entry without class", plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{}}}}},
      {"entry not a dictionary", plat::Dictionary{{"Filters", plat::Array{goodEntry, "Probe"}}}},
      {"attributes not a dictionary",
       plat::Dictionary{{"Filters", plat::Array{plat::Dictionary{{"FilterName", "Probe"}, {"Attributes", "x"}}}}}},
      {"filters not an array", plat::Dictionary{{"Filters", goodEntry}}},
      {"no filters", plat::Dictionary{{"filters", plat::Array{goodEntry}}}},
      {"not a dictionary", plat::Array{goodEntry}},
      {"nothing", plat::Value()},
  };
  filter_configuration_test::FakeLookup lookup;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = pix::PixFilterConfiguration::read(c.configuration, lookup);
    // An accepted configuration is recorded as a failure and skipped, so error() is read only on a
    // refused result.
    if (read.ok()) {
      ADD_FAILURE() << "accepted";
      continue;
    }
    EXPECT_EQ(read.error().domain(), pix::kPixFilterConfigurationErrorDomain);
  }
  // The same shapes done right are read.
  EXPECT_TRUE(pix::PixFilterConfiguration::read(plat::Dictionary{{"Filters", plat::Array{goodEntry, goodEntry}}},
                                                lookup).ok());
  // An empty "Filters" array is a valid configuration.
  EXPECT_TRUE(pix::PixFilterConfiguration::read(plat::Dictionary{{"Filters", plat::Array{}}}, lookup).ok());
}

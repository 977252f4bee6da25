/*
 * Checks how FKXMLMapper turns a Flickr XML reply into nested dictionaries: attributes and
 * children become keys, text is kept under its own entry, and repeated or plural children become
 * lists. It also checks that malformed, clashing, external-entity, too-deep, too-large and
 * too-crowded input comes back as an error in kFKXMLMapperErrorDomain rather than as a throw.
 */
#include <gtest/gtest.h>

#include <string>

#include "share/flickr/FKXMLMapper.h"

namespace {

using namespace share::flickr;

// Maps the XML and records a test failure if mapping fails, returning an empty dictionary so the
// caller's lookups still run.
plat::Dictionary mapped(const std::string& xml) {
  auto result = FKXMLMapper::dictionaryMappedFromXMLData(xml);
  EXPECT_TRUE(result) << xml;
  return result ? *result : plat::Dictionary{};
}

TEST(FKXMLMapper, ReplyBecomesNestedDictionariesWithText) {
  auto d = mapped("<rsp stat=\"ok\">\n <photoid>123</photoid>\n</rsp>");
  const plat::Value& rsp = d.at("rsp");
  EXPECT_EQ(rsp["stat"].asString(), "ok");
  EXPECT_EQ(textContent(rsp["photoid"]), "123");
  // The root's own text is the whitespace around its child, with the child's text left out.
  EXPECT_EQ(textContent(rsp), "\n \n");
  // Three entries: the stat attribute, the photoid child, and the text.
  EXPECT_EQ(rsp.asDictionary().size(), 3u);
  // An element with no text has no text content at all, not an empty string.
  EXPECT_FALSE(textContent(mapped("<rsp stat=\"ok\"><user id=\"1\"/></rsp>").at("rsp")["user"]));
  // Text broken by references is one text.
  EXPECT_EQ(textContent(mapped("<a>x &amp; y &#65;z</a>").at("a")), "x & y Az");
}

// From the cases: a lone child becomes a list when the element started just before it is its
// plural, as with photo right after photos. A repeated name always becomes a list.
TEST(FKXMLMapper, PluralRuleMakesListsOfRepeatedAndPluralChildren) {
  struct Case {
    const char* xml;
    const char* parent;
    const char* child;
    bool array;
    size_t count;
  } cases[] = {
      {"<rsp><photos><photo id='1'/><photo id='2'/><photo id='3'/></photos></rsp>", "photos", "photo", true, 3},
      {"<rsp><photos><photo id='1'/></photos></rsp>", "photos", "photo", true, 1},
      {"<rsp><user id='1'/></rsp>", "rsp", "user", false, 1},
      {"<rsp><user id='1'/><user id='2'/></rsp>", "rsp", "user", true, 2},
      // The rule looks at the last started element: after a sibling of
      // another name the first "photo" stays a plain dictionary.
      {"<rsp><photos><page/><photo id='1'/></photos></rsp>", "photos", "photo", false, 1},
      {"<rsp><sets><set id='1'/><set id='2'/></sets></rsp>", "sets", "set", true, 2},
  };
  for (auto& c : cases) {
    auto d = mapped(c.xml);
    const plat::Value& rsp = d.at("rsp");
    const plat::Value& parent = std::string(c.parent) == "rsp" ? rsp : rsp[c.parent];
    const plat::Value& child = parent[c.child];
    EXPECT_EQ(child.isArray(), c.array) << c.xml;
    if (c.array) {
      EXPECT_EQ(child.asArray().size(), c.count) << c.xml;
    }
  }
  // Lists keep document order, so index 2 is the third photo.
  auto three = mapped("<photos><photo id='1'/><photo id='2'/><photo id='3'/></photos>");
  EXPECT_EQ(three.at("photos")["photo"].asArray()[2]["id"].asString(), "3");
}

// An attribute and a child with the same name, or text beside an element named _text, clash and
// give FaultyStructure. An external entity, and 200 bare "<" characters, fail as parse errors.
TEST(FKXMLMapper, FaultyRepliesAreErrorsNeverThrown) {
  struct Case {
    std::string xml;
    FKXMLMapperError error;
  } cases[] = {
      {"<rsp stat='ok'><photo>", FKXMLMapperError::ParseError},
      {"not xml", FKXMLMapperError::ParseError},
      {"", FKXMLMapperError::ParseError},
      {"<rsp stat='fail'><stat/></rsp>", FKXMLMapperError::FaultyStructure},
      {"<rsp>text<_text/></rsp>", FKXMLMapperError::FaultyStructure},
      {"<rsp><_text/>text</rsp>", FKXMLMapperError::FaultyStructure},
      {"<!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r>&e;</r>", FKXMLMapperError::ParseError},
      {std::string(200, '<') , FKXMLMapperError::ParseError},
  };
  for (auto& c : cases) {
    auto result = FKXMLMapper::dictionaryMappedFromXMLData(c.xml);
    ASSERT_FALSE(result) << c.xml;
    EXPECT_EQ(result.error().domain(), kFKXMLMapperErrorDomain);
    EXPECT_EQ(result.error().code(), static_cast<long>(c.error)) << c.xml;
  }
  auto faulty = FKXMLMapper::dictionaryMappedFromXMLData("<rsp stat='x'><stat/></rsp>");
  EXPECT_EQ(faulty.error().userInfo().at(plat::kLocalizedFailureReasonKey).asString(), "Faulty XML structure");
}

// The limits are checked with room to spare or one step over. Four nested levels pass and five
// fail. Sixty-four x's plus the tags exceed 64 bytes. The root plus five children make 6 elements,
// over the limit of 5.
TEST(FKXMLMapper, LimitsRefuseDeepAndLargeReplies) {
  FKXMLMapperLimits limits;
  limits.maxDepth = 4;
  limits.maxBytes = 64;
  limits.maxElements = 5;
  EXPECT_TRUE(FKXMLMapper::dictionaryMappedFromXMLData("<a><b><c><d/></c></b></a>", limits));
  auto deep = FKXMLMapper::dictionaryMappedFromXMLData("<a><b><c><d><e/></d></c></b></a>", limits);
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().code(), static_cast<long>(FKXMLMapperError::TooDeep));
  auto large = FKXMLMapper::dictionaryMappedFromXMLData("<a>" + std::string(64, 'x') + "</a>", limits);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().code(), static_cast<long>(FKXMLMapperError::TooLarge));
  auto many = FKXMLMapper::dictionaryMappedFromXMLData("<a><b/><b/><b/><b/><b/></a>", limits);
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().code(), static_cast<long>(FKXMLMapperError::TooManyElements));
}

}  // namespace

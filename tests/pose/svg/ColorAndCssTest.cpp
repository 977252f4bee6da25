/*
 * Checks colour-string parsing and the inline-CSS and style-sheet readers of the SVG parser
 * against tables of expected results. Each table is walked with EXPECT_EQ, so one failing entry
 * reports its input text and the remaining entries still run.
 */
#include <gtest/gtest.h>

#include "pose/svg/SVGColor.h"
#include "pose/svg/SVGParser.h"

TEST(SVGColor, ParsesTheThreeForms) {
  struct Case {
    const char* text;
    pose::svg::SVGColor color;
  } cases[] = {
      {"#ff0000", {255, 0, 0, 255}},       {"#00Ff7f", {0, 255, 127, 255}},   {"#f00", {0, 0, 0, 255}},
      {"#gg0000", {0, 0, 0, 255}},         {"rgb(255, 128, 0)", {255, 128, 0, 255}},
      {"rgb(255,128", {255, 0, 0, 255}},   {"rgb( 1 ,\t2,\n3 )", {1, 2, 3, 255}},
      {"rgb(300,999,256)", {255, 255, 255, 255}}, {"rgb(50%,0,0)", {50, 0, 0, 255}},
      {"rgb(-5,0,0)", {0, 0, 0, 255}},     {"RGB(1,2,3)", {0, 0, 0, 255}},
      {"red", {255, 0, 0, 255}},           {"Red", {0, 0, 0, 255}},           {"transparent", {0, 0, 0, 255}},
      {"yellowgreen", {154, 205, 50, 255}}, {"aliceblue", {240, 248, 255, 255}}, {"grey", {128, 128, 128, 255}},
      {"gray", {128, 128, 128, 255}},      {"", {0, 0, 0, 255}},
  };
  // By this table, the three-digit hex form, bad hex digits, upper-case function or colour names,
  // "transparent" and the empty string all give opaque black. A truncated rgb( keeps its first
  // number, channels clamp to 0..255, and a percent is read as its bare number.
  for (const auto& c : cases) {
    pose::svg::SVGColor got = pose::svg::SVGParseColorString(c.text);
    EXPECT_EQ(got, c.color) << c.text << " -> " << int(got.r) << "," << int(got.g) << "," << int(got.b);
  }
  // 51 of 255 is 0.2 and 255 is 1.0, so the converted channels are the byte values divided by 255.
  plat::Color cg = pose::svg::SVGColorToCGColor({255, 0, 51, 255});
  EXPECT_DOUBLE_EQ(cg.r, 1.0);
  EXPECT_DOUBLE_EQ(cg.b, 0.2);
}

TEST(SVGCss, DeclarationsDropBlanksAndKeepCase) {
  struct Case {
    const char* text;
    pose::xml::XmlAttributes expected;
  } cases[] = {
      {"fill:red;stroke:blue", {{"fill", "red"}, {"stroke", "blue"}}},
      {" fill : red ; stroke : blue ; ", {{"fill", "red"}, {"stroke", "blue"}}},
      {"font-family: Times New Roman", {{"font-family", "TimesNewRoman"}}},
      {"Fill:Red", {{"Fill", "Red"}}},
      {"novalue", {{"", "novalue"}}},
      {"a:;b:2", {{"b", "2"}}},
      {"", {}},
  };
  // Blanks are removed everywhere, even inside a value, so "Times New Roman" becomes one word. An
  // entry with no colon is stored under an empty name, and an entry with an empty value is
  // dropped.
  for (const auto& c : cases) EXPECT_EQ(pose::svg::SVGParser::NSDictionaryFromCSSAttributes(c.text), c.expected) << c.text;
  // Names and values longer than 255 bytes are cut, never overflow.
  auto long_ = pose::svg::SVGParser::NSDictionaryFromCSSAttributes(std::string(1000, 'n') + ":" + std::string(1000, 'v'));
  ASSERT_EQ(long_.size(), 1u);
  EXPECT_EQ(long_.begin()->first.size(), 255u);
  EXPECT_EQ(long_.begin()->second.size(), 255u);
}

TEST(SVGCss, StyleSheetRulesByClassName) {
  // The id rule "#c" is stored under "c", like the class rules, and the stray closing brace at the
  // end adds no entry.
  auto sheet = pose::svg::SVGParser::NSDictionaryFromCDataCSSStyles("\n .a{fill:red}\n.b {stroke: blue;}\n #c{x:1} }");
  ASSERT_EQ(sheet.count("a"), 1u);
  EXPECT_EQ(sheet["a"], (pose::xml::XmlAttributes{{"fill", "red"}}));
  // The space before the brace stays part of the name.
  EXPECT_EQ(sheet.count("b "), 1u);
  EXPECT_EQ(sheet.count("c"), 1u);
}

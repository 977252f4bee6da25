// The Dropbox dialect of the one JSON reader and writer, beside the strict
// one: each case is read in both dialects, so a change that leaks from one
// into the other fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/JsonCoder.h"
#include "net/JsonParser.h"
#include "net/JsonWriter.h"

namespace {

using net::JsonDialect;

// Formats each error of the trace as "code message", in trace order, which starts from the
// innermost cause.
std::vector<std::string> traceLines(const net::JsonBase& b) {
  std::vector<std::string> out;
  for (const auto& e : b.errorTrace()) out.push_back(std::to_string(e.code()) + " " + e.localizedDescription());
  return out;
}

// One input read in both dialects, with the expected result for each.
struct DialectCase {
  std::string text;
  // Written back by the writer of the dialect when the read succeeds, else the
  // first error of the trace as "code message".
  std::string dropbox;
  // The same, for the strict dialect.
  std::string strict;
};

TEST(JsonDropboxDialect, ReadsTableInBothDialects) {
  // Other places where the dialects part: Dropbox writes reals in plain decimal ("0.0005") where
  // strict uses an exponent ("5e-04"); since Dropbox needs no comma, "[truex]" reads true and then
  // fails on 'x' as the start of a new value, while strict fails for the missing comma; and
  // "{\"a\":1 2}" fails in Dropbox because the next member needs a key.
  const DialectCase cases[] = {
      // Commas between members are optional only in the Dropbox dialect.
      {"[1 2]", "[1,2]", "3 Expected ',' or ']' after array element"},
      {"{\"a\":1 \"b\":2}", "{\"a\":1,\"b\":2}", "3 Expected ',' or '}' after object member"},
      {"{\"a\":1 2}", "3 Object key string expected", "3 Expected ',' or '}' after object member"},
      {"[1,]", "9 Trailing comma disallowed in array", "9 Trailing comma disallowed in array"},
      {"{\"a\":1 ,}", "9 Trailing comma disallowed in object", "9 Trailing comma disallowed in object"},
      {"[ ]", "[]", "[]"},
      {"{}", "{}", "{}"},
      {"[1", "11 End of input while parsing array", "11 End of input while parsing array"},
      {"[1,", "11 End of input while parsing array", "11 End of input while parsing array"},
      {"{\"a\":1", "11 End of input while parsing object", "11 End of input while parsing object"},
      // A string cut off is a raw NUL, unless the cut follows an escape.
      {"[\"abc", "5 Unescaped control character '0x0'", "11 Unexpected EOF while parsing string"},
      {"[\"", "5 Unescaped control character '0x0'", "11 Unexpected EOF while parsing string"},
      {"[\"ab\\n", "11 Unexpected EOF while parsing string", "11 Unexpected EOF while parsing string"},
      {"[\"ab\\", "8 Illegal escape sequence '0x0'", "11 Unexpected EOF while parsing string"},
      {"[\"a\tb\"]", "5 Unescaped control character '0x9'", "5 Unescaped control character '0x9'"},
      // Text after a NUL is not looked at, in either dialect.
      {std::string("[1]\0garbage", 11), "[1]", "[1]"},
      {" \v\f\t\r\n[1] \v\f", "[1]", "[1]"},
      // Numbers.
      {"[01]", "2 Leading 0 disallowed in number", "2 Leading 0 disallowed in number"},
      {"[-]", "2 No digits after initial minus", "2 No digits after initial minus"},
      {"[1.]", "2 No digits after decimal point", "2 No digits after decimal point"},
      {"[1e]", "2 No digits after exponent", "2 No digits after exponent"},
      {"[+1]", "2 Leading + disallowed in number", "2 Leading + disallowed in number"},
      {"[-0, 0.5e-3, 1E+2]", "[0,0.0005,100]", "[0,5e-04,100]"},
      // Exact numbers: integral values within 64 bits are integers however
      // they are spelt; the rest are reals.
      {"[9223372036854775807, -9223372036854775808, 2.50e1, 1200e-2]",
       "[9223372036854775807,-9223372036854775808,25,12]", "[9223372036854775807,-9223372036854775808,25,12]"},
      {"[9223372036854775808]", "[9223372036854775808]", "[9223372036854775808]"},
      {"[-1.5e-7]", "[-0.00000015]", "[-1.5e-07]"},
      // Literals: only the letters of the word are checked.
      {"[truex]", "3 Unrecognised leading character", "3 Expected ',' or ']' after array element"},
      {"[nul]", "3 Expected 'null'", "3 Expected 'null'"},
      // Unicode escapes.
      {"[\"\\uD83D\\uDE00\"]", "[\"\xF0\x9F\x98\x80\"]", "[\"\xF0\x9F\x98\x80\"]"},
      {"[\"\\uDBFF\\uDFFF\"]", "[\"\xF4\x8F\xBF\xBF\"]", "[\"\xF4\x8F\xBF\xBF\"]"},
      {"[\"\\uDE00\"]", "6 Invalid high character in surrogate pair", "6 Invalid high character in surrogate pair"},
      {"[\"\\uD83D\"]", "6 Missing low character in surrogate pair", "6 Missing low character in surrogate pair"},
      {"[\"\\uD83D\\u0041\"]", "6 Invalid low surrogate char", "6 Invalid low surrogate char"},
      {"[\"\\u12", "6 Missing hex digit in quad", "6 Missing hex quad"},
      {"[\"\xC3\"]", "6 Broken unicode character", "6 Broken unicode character"},
      {"[\"\\q\"]", "8 Illegal escape sequence '0x71'", "8 Illegal escape sequence '0x71'"},
      {"[1] x", "10 Garbage after JSON", "10 Garbage after JSON"},
      {"\"str\"", "4 Valid fragment, but not JSON", "4 Valid fragment, but not JSON"},
      {"", "11 Unexpected end of string", "11 Unexpected end of string"},
  };
  // Each dialect gets a fresh parser and writer, so no setting carries from the Dropbox run into
  // the strict one.
  for (JsonDialect dialect : {JsonDialect::Dropbox, JsonDialect::Strict}) {
    net::JsonParser parser;
    parser.setDialect(dialect);
    net::JsonWriter writer;
    writer.setDialect(dialect);
    for (const auto& c : cases) {
      const std::string& want = dialect == JsonDialect::Dropbox ? c.dropbox : c.strict;
      auto v = parser.objectWithString(c.text);
      // A value that reads is written back by the same dialect's writer, with "(unwritable)" if
      // the writer refuses it; on failure only the innermost cause is compared.
      std::string got = v ? writer.stringWithObject(*v).value_or("(unwritable)") : traceLines(parser).front();
      EXPECT_EQ(got, want) << (dialect == JsonDialect::Dropbox ? "dropbox: " : "strict: ") << c.text;
    }
  }
}

TEST(JsonDropboxDialect, NumbersKeepTheirKind) {
  net::JsonParser parser;
  parser.setDialect(JsonDialect::Dropbox);
  auto v = parser.objectWithString("[1E+2, 100.5, 18446744073709551616, 1e-2, 0e9]");
  ASSERT_TRUE(v);
  const auto& a = v->asArray();
  // 1E+2 is integral and fits in 64 bits, so it is an Integer; 18446744073709551616 is one past
  // the largest unsigned 64-bit value and becomes a Real; 0e9 is the integer 0.
  EXPECT_EQ(a[0].type(), plat::Value::Type::Integer);
  EXPECT_EQ(a[1].type(), plat::Value::Type::Real);
  EXPECT_EQ(a[2].type(), plat::Value::Type::Real);
  EXPECT_DOUBLE_EQ(a[3].asDouble(), 0.01);
  EXPECT_EQ(a[4], plat::Value(0));
}

TEST(JsonDropboxDialect, BadEscapesCarryTheirWholeChain) {
  net::JsonParser parser;
  parser.setDialect(JsonDialect::Dropbox);
  EXPECT_FALSE(parser.objectWithString("[\"\\u12x4\"]"));
  // The trace runs from the bad digit outward: the quad, the character, then the array that held
  // it.
  EXPECT_EQ(traceLines(parser), (std::vector<std::string>{"6 Missing hex digit in quad", "6 Missing hex quad",
                                                     "6 Broken unicode character",
                                                     "3 Expected value while parsing array"}));
  // A bad low half adds the pair's error, and the object names the key whose value failed.
  EXPECT_FALSE(parser.objectWithString("{\"k\":\"\\uD83D\\u00x0\"}"));
  EXPECT_EQ(traceLines(parser), (std::vector<std::string>{"6 Missing hex digit in quad",
                                                     "6 Missing low character in surrogate pair",
                                                     "6 Broken unicode character", "3 Object value expected for key: k"}));
  // Each error holds the one before it.
  ASSERT_TRUE(parser.errorTrace().back().underlying());
  EXPECT_EQ(parser.errorTrace().back().underlying()->localizedDescription(), "Broken unicode character");
  EXPECT_FALSE(parser.objectWithString("{\"\\x\":1}"));
  // A bad escape in a key is reported as a missing key string.
  EXPECT_EQ(traceLines(parser), (std::vector<std::string>{"8 Illegal escape sequence '0x78'", "3 Object key string expected"}));
}

// Depth n: n opening brackets, then n closing ones.
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonDropboxDialect, DepthLimitBindsReaderAndWriter) {
  net::JsonCoder coder(JsonDialect::Dropbox);
  EXPECT_EQ(coder.maxDepth(), 512u);
  // The limit is inclusive: 512 levels read and write, and 513 fail; the returned error is the
  // outermost context, while the trace starts with the depth error.
  auto deep = coder.objectWithString(nestedArrays(512));
  ASSERT_TRUE(deep);
  EXPECT_TRUE(coder.stringWithObject(*deep));
  auto tooDeep = coder.objectWithString(nestedArrays(513));
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().localizedDescription(), "Expected value while parsing array");
  EXPECT_EQ(coder.errorTrace().front().localizedDescription(), "Nested too deep");

  // The writer refuses at the limit rather than going deeper.
  plat::Value value = plat::Array{};
  // An empty array wrapped 512 times is 513 arrays deep, and the dictionary around it makes 514
  // levels, past the limit of 512.
  for (int i = 0; i < 512; ++i) value = plat::Value(plat::Array{value});
  auto written = coder.stringWithObject(plat::Dictionary{{"k", value}});
  ASSERT_FALSE(written);
  // The writer's depth error comes first, then the key whose value could not be written.
  EXPECT_EQ(traceLines(coder), (std::vector<std::string>{"7 Nested too deep", "1 Unsupported value for key k in object"}));
  // A limit of 0 removes it for writing and for reading alike, so 2000 levels then read.
  coder.setMaxDepth(0);
  EXPECT_TRUE(coder.stringWithObject(plat::Dictionary{{"k", value}}));
  EXPECT_TRUE(coder.objectWithString(nestedArrays(2000)));

  // The strict facade keeps an unlimited writer.
  net::JsonCoder strict;
  // A default JsonCoder still reports a maxDepth of 512 (see JsonTest), yet this 514-level value
  // writes.
  EXPECT_TRUE(strict.stringWithObject(plat::Dictionary{{"k", value}}));
}

TEST(JsonDropboxDialect, HumanReadableSortedLayout) {
  net::JsonCoder coder(JsonDialect::Dropbox);
  coder.setHumanReadable(true);
  coder.setSortKeys(true);
  auto text = coder.stringWithObject(plat::Dictionary{{"b", 1}, {"a", plat::Array{true, nullptr}}});
  ASSERT_TRUE(text);
  // Sorted keys put "a" before "b"; each level indents two spaces, " : " separates key and value,
  // and array items go one to a line.
  EXPECT_EQ(*text, "{\n  \"a\" : [\n    true,\n    null\n  ],\n  \"b\" : 1\n}");
  coder.setHumanReadable(false);
  EXPECT_EQ(coder.stringWithFragment(plat::Value(std::string("\x01/\xC3\xA9"))).value(), "\"\\u0001/\xC3\xA9\"");
}

// The writer writes whatever proxyForJson returns in place of the object.
struct ProxyPoint : net::JsonProxy {
  plat::Value value;
  plat::Value proxyForJson() const override { return value; }
};

TEST(JsonDropboxDialect, ObjectsSupplyTheirOwnJson) {
  net::JsonWriter writer;
  ProxyPoint p;
  p.value = plat::Dictionary{{"x", 1}};
  EXPECT_EQ(writer.stringWithObject(p).value(), "{\"x\":1}");
  p.value = plat::Value(3);
  EXPECT_EQ(writer.stringWithFragment(p).value(), "3");
  EXPECT_FALSE(writer.stringWithObject(p));
  // A proxy that gives a dictionary writes as an object; one that gives 3 writes as a fragment,
  // but not as an object, which needs a container at the top.
  EXPECT_EQ(traceLines(writer), (std::vector<std::string>{"4 Not valid type for JSON"}));
  // A proxy whose value fails fails the write, with the trace cleared first.
  p.value = plat::Array{plat::Date{1}};
  EXPECT_FALSE(writer.stringWithObject(p));
  // A Date inside the proxy's array leaves a single entry, code 4, in the trace.
  EXPECT_EQ(traceLines(writer), (std::vector<std::string>{"4 Not valid type for JSON"}));
}

}  // namespace

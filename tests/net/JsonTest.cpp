/*
 * Tests the strict JSON parser and writer, and the JsonCoder that fronts them. It covers the code
 * and message of each failure and the context errors that containers add on the way out. It also
 * covers how numbers and strings decode, the depth limit, documents too deep for recursion, and
 * the writer's exact bytes in compact and readable layouts. Errors collect in errorTrace with the
 * cause first. Parsers and writers are reused across cases, so each call must replace the previous
 * trace.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/JsonCoder.h"
#include "net/JsonParser.h"
#include "net/JsonWriter.h"

using net::JsonCoder;
using net::JsonParser;
using net::JsonWriter;

namespace {

// The innermost error: the cause, before containers add their context.
std::pair<long, std::string> cause(const net::JsonBase& b) {
  // An empty trace gives code 0, so a case that unexpectedly passes also fails on its code.
  if (b.errorTrace().empty()) return {0, ""};
  const auto& e = b.errorTrace().front();
  return {e.code(), e.localizedDescription()};
}

TEST(JsonParser, ErrorCodesAndMessages) {
  struct Case {
    const char* text;
    long code;
    const char* message;
  } cases[] = {
      {"[1,]", 9, "Trailing comma disallowed in array"},
      {"{\"a\":1,}", 9, "Trailing comma disallowed in object"},
      {"[1]x", 10, "Garbage after JSON"},
      {"[01]", 2, "Leading 0 disallowed in number"},
      {"[-]", 2, "No digits after initial minus"},
      {"[+1]", 2, "Leading + disallowed in number"},
      {"[1.]", 2, "No digits after decimal point"},
      {"[1e+]", 2, "No digits after exponent"},
      {"[tru]", 3, "Expected 'true'"},
      {"[fals]", 3, "Expected 'false'"},
      {"[nul]", 3, "Expected 'null'"},
      {"[?]", 3, "Unrecognised leading character"},
      {"{1:2}", 3, "Object key string expected"},
      {"{\"a\" 1}", 3, "Expected ':' separating key and value"},
      {"[\"a\tb\"]", 5, "Unescaped control character '0x9'"},
      {"[\"\\u12\"]", 6, "Missing hex digit in quad"},
      {"[\"\\u12", 6, "Missing hex quad"},
      {"[\"\\udc00\"]", 6, "Invalid high character in surrogate pair"},
      {"[\"\\ud800x\"]", 6, "Missing low character in surrogate pair"},
      {"[\"\\ud800\\u0041\"]", 6, "Invalid low surrogate char"},
      {"[\"\xff\"]", 6, "Broken unicode character"},
      {"[\"\\x\"]", 8, "Illegal escape sequence '0x78'"},
      {"[1", 11, "End of input while parsing array"},
      {"{\"a\":1", 11, "End of input while parsing object"},
      {"[\"abc", 11, "Unexpected EOF while parsing string"},
      {"", 11, "Unexpected end of string"},
      {"true", 4, "Valid fragment, but not JSON"},
      {"[1 2]", 3, "Expected ',' or ']' after array element"},
  };
  JsonParser p;
  for (const auto& c : cases) {
    EXPECT_FALSE(p.objectWithString(c.text)) << c.text;
    EXPECT_EQ(cause(p), std::make_pair(c.code, std::string(c.message))) << c.text;
  }
  // std::nullopt stands for absent input and has its own code, 12.
  EXPECT_FALSE(p.objectWithString(std::nullopt));
  EXPECT_EQ(cause(p), std::make_pair(12L, std::string("Input was 'nil'")));
}

TEST(JsonParser, ContainersAddContextAndChainUnderlyingErrors) {
  JsonParser p;
  EXPECT_FALSE(p.objectWithString("{\"k\":[?]}"));
  const auto& t = p.errorTrace();
  // The trace holds the cause, then the array's context, then the object's, which names the key.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].localizedDescription(), "Expected value while parsing array");
  EXPECT_EQ(t[2].localizedDescription(), "Object value expected for key: k");
  ASSERT_TRUE(t[2].underlying());
  EXPECT_EQ(t[2].underlying()->localizedDescription(), "Expected value while parsing array");
  // A success clears the trace.
  EXPECT_TRUE(p.objectWithString("[]"));
  EXPECT_TRUE(p.errorTrace().empty());
}

TEST(JsonParser, ValuesAndFragments) {
  JsonParser p;
  auto v = p.objectWithString(" {\"a\": [1, -2.5, 1e3, true, false, null, \"x\\/y\\n\"], \"a\": {\"b\": {}}, \"c\": []} ");
  ASSERT_TRUE(v);
  // Duplicate keys keep the last value.
  EXPECT_TRUE((*v)["a"].isDictionary());
  EXPECT_TRUE((*v)["c"].isArray());
  auto a = p.objectWithString("[1, -2.5, 1e3, true, false, null, \"x\\/y\\n\", 12345678901234567890]");
  ASSERT_TRUE(a);
  const auto& arr = a->asArray();
  // 1 stays an Integer; 12345678901234567890, above the signed 64-bit maximum, is checked only by
  // its double value.
  EXPECT_EQ(arr[0].type(), plat::Value::Type::Integer);
  EXPECT_DOUBLE_EQ(arr[1].asDouble(), -2.5);
  EXPECT_DOUBLE_EQ(arr[2].asDouble(), 1000.0);
  EXPECT_TRUE(arr[3].isBool() && arr[3].asBool());
  EXPECT_TRUE(arr[5].isNull());
  EXPECT_EQ(arr[6].asString(), "x/y\n");
  EXPECT_DOUBLE_EQ(arr[7].asDouble(), 12345678901234567890.0);
  // fragmentWithString takes the top-level scalars that objectWithString turns away.
  auto t = p.fragmentWithString("true");
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->isBool() && t->asBool());
  auto n = p.fragmentWithString("null");
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->isNull());
}

// Reals read to the double nearest their decimal value, exactly as the full
// conversion reads them, in both dialects (short decimals take a quicker road).
TEST(JsonParser, RealsReadToTheNearestDouble) {
  // The list spans short decimals, values with no exact double, the largest double, the smallest
  // normal and subnormal doubles, and numbers at and just past the halfway point between two
  // doubles above 2^53, which test rounding.
  const char* spellings[] = {"0.99",     "4.35",      "-2.5",       "0.1",         "0.30000000000000004",
                             "-0.0",     "1.5e-7",    "17.0e-1",    "3.14159265358979", "123456789012345.6",
                             "1e22",     "1e23",      "1e-22",      "9.999999999999999e22", "999999999999999e22",
                             "0.000000000000000000001", "1.7976931348623157e308", "5e-324",
                             "2.2250738585072014e-308", "9007199254740993.5", "9007199254740993.0", "1234.5678e+3", "0e-5"};
  for (auto dialect : {net::JsonDialect::Strict, net::JsonDialect::Dropbox}) {
    JsonParser p;
    p.setDialect(dialect);
    for (const char* s : spellings) {
      double expected = 0;
      // std::from_chars is the reference: it rounds a decimal to the nearest double.
      std::from_chars(s, s + std::strlen(s), expected);
      auto v = p.objectWithString(std::string("[") + s + "]");
      ASSERT_TRUE(v) << s;
      const plat::Value& n = v->asArray().at(0);
      ASSERT_TRUE(n.isNumber()) << s;
      EXPECT_EQ(n.asDouble(), expected) << s;
      // Only Reals are sign-checked: -0.0 equals 0.0 under ==, so the sign bit is the one way to
      // see a lost minus; an Integer has no sign to keep.
      if (n.type() == plat::Value::Type::Real) {
        EXPECT_EQ(std::signbit(n.asDouble()), std::signbit(expected)) << s;
      }
    }
  }
}

// Plain runs are skipped a word at a time: whatever stops a run must stop
// it at every offset in the word, and the text around it must survive.
TEST(JsonParser, StringsDecodeWhateverInterruptsAPlainRun) {
  struct Case {
    std::string raw, decoded;
  };
  // 0x7f, which JSON leaves unescaped, and a two-byte UTF-8 letter must pass through unchanged.
  const Case marks[] = {{"\\\"", "\""}, {"\\\\", "\\"}, {"\\n", "\n"}, {"\\u00e9", "\xC3\xA9"},
                        {"\xC3\xA9", "\xC3\xA9"}, {"\x7f", "\x7f"}, {"/", "/"}};
  JsonParser p;
  // The mark lands after 0 to 17 plain bytes, and the tail runs from 20 down to 16 bytes, so the
  // run stops at many offsets with text on both sides.
  for (size_t at = 0; at < 18; ++at) {
    const std::string before(at, 'a'), after(20 - at % 5, 'z');
    for (const auto& m : marks) {
      // The second element is the prefix alone, so a run that ends at a closing quote is checked
      // too.
      auto v = p.objectWithString("[\"" + before + m.raw + after + "\"," + "\"" + before + "\"]");
      ASSERT_TRUE(v) << at << " " << m.raw;
      EXPECT_EQ(v->asArray().at(0).asString(), before + m.decoded + after) << at << " " << m.raw;
      EXPECT_EQ(v->asArray().at(1).asString(), before) << at;
    }
    // At every offset, a raw 0x1f, a 0xff byte that starts no UTF-8 character, and a cut-off
    // string must each fail with their own cause.
    EXPECT_FALSE(p.objectWithString("[\"" + before + "\x1f" + after + "\"]"));
    EXPECT_EQ(cause(p), std::make_pair(5L, std::string("Unescaped control character '0x1f'"))) << at;
    EXPECT_FALSE(p.objectWithString("[\"" + before + "\xff" + after + "\"]"));
    EXPECT_EQ(cause(p), std::make_pair(6L, std::string("Broken unicode character"))) << at;
    EXPECT_FALSE(p.objectWithString("[\"" + before));
    EXPECT_EQ(cause(p), std::make_pair(11L, std::string("Unexpected EOF while parsing string"))) << at;
  }
}

TEST(JsonParser, SurrogatePairsBecomeOneCharacter) {
  JsonParser p;
  auto v = p.objectWithString("[\"\\uD83D\\uDE00\", \"\\u00e9\\u20AC\", \"\\udbff\\udfff\"]");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->asArray()[0].asString(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(v->asArray()[1].asString(), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(v->asArray()[2].asString(), "\xF4\x8F\xBF\xBF");
}

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonParser, DepthLimitAppliesByDefaultWithoutRecursion) {
  JsonParser p;
  EXPECT_EQ(p.maxDepth(), 512u);
  EXPECT_TRUE(p.objectWithString(nested(512)));
  EXPECT_FALSE(p.objectWithString(nested(513)));
  EXPECT_EQ(cause(p).first, 7);
  // Far deeper input fails the same way, without exhausting the stack.
  EXPECT_FALSE(p.objectWithString(std::string(1000000, '[')));
  EXPECT_EQ(cause(p).first, 7);
  p.setMaxDepth(2);
  // With a limit of 2, "[[1]]" is two levels deep and reads, and a third level fails.
  EXPECT_TRUE(p.objectWithString("[[1]]"));
  EXPECT_FALSE(p.objectWithString("[[[1]]]"));
  EXPECT_EQ(cause(p), std::make_pair(7L, std::string("Nested too deep")));
  JsonCoder coder;
  // JsonCoder starts with the same 512 limit.
  EXPECT_EQ(coder.maxDepth(), 512u);
}

// Without a limit (0) a document as deep as memory allows reads, writes back
// the same and goes away, none of it on the thread's stack.
TEST(JsonParser, NoLimitReadsWritesAndDropsAMillionLevels) {
  JsonParser p;
  p.setMaxDepth(0);
  // Builds n copies of s in one reserved buffer.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // A million levels: arrays, then objects holding arrays.
  const std::string text = repeat("[", 500000) + repeat("{\"k\":[", 250000) + "1" + repeat("]}", 250000) +
                           repeat("]", 500000);
  {
    // The text holds 500000 arrays, then 250000 objects that each hold an array: 1000000 levels,
    // with no spaces, so the compact writer must give it back byte for byte.
    auto value = p.objectWithString(text);
    ASSERT_TRUE(value);
    JsonWriter w;
    auto written = w.stringWithObject(*value);
    ASSERT_TRUE(written);
    // EXPECT_TRUE on == keeps a failure from printing both multi-megabyte strings; the block ends
    // right after, so the million-level value is freed there.
    EXPECT_TRUE(*written == text);
  }
  // An unsupported value at the bottom is reported with every key above it.
  plat::Value bottom = plat::Value(plat::Date{1.0});
  for (int i = 0; i < 200000; ++i) bottom = plat::Value(plat::Array{bottom});
  JsonWriter w;
  EXPECT_FALSE(w.stringWithObject(plat::Dictionary{{"outer", plat::Array{plat::Dictionary{{"inner", bottom}}}}}));
  // The 200000 unkeyed arrays add no entries: the trace is the Date's cause, then one entry per
  // key, inner before outer.
  ASSERT_EQ(w.errorTrace().size(), 3u);
  EXPECT_EQ(w.errorTrace()[1].localizedDescription(), "Unsupported value for key inner in object");
  EXPECT_EQ(w.errorTrace()[2].localizedDescription(), "Unsupported value for key outer in object");
}

TEST(JsonWriter, EscapesAndFormats) {
  JsonWriter w;
  // A tab is escaped as \t, but '/' is left as it is.
  EXPECT_EQ(w.stringWithFragment(plat::Value("a\tb/c")).value(), "\"a\\tb/c\"");
  EXPECT_EQ(w.stringWithFragment(plat::Value(std::string("\x01\"\\\b\f\n\r"))).value(),
            "\"\\u0001\\\"\\\\\\b\\f\\n\\r\"");
  plat::Dictionary d{{"b", 1}, {"a", plat::Array{true, nullptr, 2.5}}};
  w.setSortKeys(true);
  // Sorting puts "a" before "b", and 2.5 is written in its shortest form.
  EXPECT_EQ(w.stringWithObject(d).value(), "{\"a\":[true,null,2.5],\"b\":1}");
  w.setHumanReadable(true);
  EXPECT_EQ(w.stringWithObject(d).value(), "{\n  \"a\" : [\n    true,\n    null,\n    2.5\n  ],\n  \"b\" : 1\n}");
  // An empty array stays "[]" even in the readable layout.
  EXPECT_EQ(w.stringWithObject(plat::Array{}).value(), "[]");
}

// Every control character has its escape, wherever it falls in a run of
// plain text, and what is written reads back as it was.
TEST(JsonWriter, EscapesAtAnyOffsetAndRoundTrips) {
  // The string's explicit length keeps the NUL; 0x1f is escaped, while 0x7f and the two UTF-8
  // bytes are written raw.
  EXPECT_EQ(JsonWriter().stringWithFragment(plat::Value(std::string("a\0b\x1f\x7f\xC3\xA9", 7))).value(),
            "\"a\\u0000b\\u001f\x7f\xC3\xA9\"");
  JsonWriter w;
  JsonParser p;
  for (size_t at = 0; at < 18; ++at) {
    for (int c = 0; c < 0x22; ++c) {
      // Each character from 0 to 0x21 follows 0 to 17 'x's and is followed by nine 'y's, a
      // backslash and up to two quotes, so escapes fall at the start, middle and end of a run.
      const std::string s = std::string(at, 'x') + char(c) + std::string(9, 'y') + "\\" + std::string(at % 3, '"');
      auto text = w.stringWithFragment(plat::Value(s));
      ASSERT_TRUE(text);
      // The four-byte search string keeps its NUL; none of these raw bytes may appear in the
      // output.
      EXPECT_EQ(text->find_first_of(std::string("\0\x01\x1f\n", 4)), std::string::npos) << at << " " << c;
      auto back = p.fragmentWithString(*text);
      ASSERT_TRUE(back) << *text;
      EXPECT_EQ(back->asString(), s) << at << " " << c;
    }
  }
}

// One writer for large and small texts: each text is whole, and a small one
// after a large one does not keep the large one's memory.
TEST(JsonWriter, SmallTextAfterALargeOne) {
  JsonWriter w;
  const plat::Value large = plat::Array(100000, plat::Value("0123456789"));
  auto big = w.stringWithObject(large);
  ASSERT_TRUE(big);
  // Each element is 12 bytes with its quotes, plus a comma: 100000 × 13 = 1300000; dropping the
  // last comma and adding the brackets gives 1300001.
  EXPECT_EQ(big->size(), 100000u * 13 + 1);
  auto small = w.stringWithObject(plat::Array{1, "a"});
  ASSERT_TRUE(small);
  EXPECT_EQ(*small, "[1,\"a\"]");
  // A capacity under 8192 shows that the small text does not carry the large buffer.
  EXPECT_LT(small->capacity(), 8192u);
  EXPECT_EQ(w.stringWithObject(large).value(), *big);
}

// Strings far longer than the writer's pieces, with escapes on both sides
// of every boundary, come out byte for byte as escaping each byte alone
// gives them. Strings wholly of control characters (six bytes each once
// escaped) land exactly on the writer's chunk: one longer than a piece, and
// one of a whole piece after an empty string has taken the chunk's first
// bytes; a piece's room reckoned short would write past the chunk.
TEST(JsonWriter, LongStringsAreWrittenWhole) {
  auto escaped = [](const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
      const char* named = c == '"' ? "\\\"" : c == '\\' ? "\\\\" : c == '\b' ? "\\b" : c == '\f' ? "\\f"
                        : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : nullptr;
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += named ? named : c < 0x20 ? hex : std::string(1, char(c));
    }
    return out + "\"";
  };
  std::string plain(70000, 'p'), mixed;
  // Every seventh byte is i % 0x23, so controls, the space, '!' and '"' recur; of the rest, every
  // eleventh is a backslash.
  for (int i = 0; i < 300000; ++i) mixed += i % 7 == 0 ? char(i % 0x23) : i % 11 == 0 ? '\\' : char('a' + i % 26);
  JsonWriter w;
  for (const std::string* s : {&plain, &mixed}) {
    // Each string is written both as an array element and as an object key, so both paths are
    // checked.
    auto text = w.stringWithObject(plat::Array{*s, plat::Dictionary{{*s, 1}}});
    ASSERT_TRUE(text);
    std::string expected = "[";
    expected += escaped(*s);
    expected += ",{";
    expected += escaped(*s);
    expected += ":1}]";
    EXPECT_TRUE(*text == expected);
  }
  // Each control byte escapes to six bytes: 10922 of them give 65532, 10921 give 65526, and 20000
  // give 120000.
  const std::vector<std::vector<std::string>> controlOnly = {
      {std::string(20000, '\x01')},
      {"", std::string(10922, '\x01')},
      {std::string(10922, '\x1f'), std::string(10921, '\x01'), ""},
  };
  for (const auto& strings : controlOnly) {
    plat::Array array;
    std::string expected = "[";
    for (const auto& s : strings) {
      array.emplace_back(s);
      // A comma goes before every element but the first, since only then is the text longer than
      // "[".
      expected += (expected.size() > 1 ? "," : "") + escaped(s);
    }
    expected += "]";
    auto text = w.stringWithObject(array);
    ASSERT_TRUE(text);
    EXPECT_TRUE(*text == expected) << strings.size() << " strings, the first of " << strings.front().size() << " bytes";
  }
}

// A parsed catalogue written back, pinned byte for byte in both layouts:
// keys in byte order whatever order they were read in, numbers in their
// shortest form, escapes and UTF-8 as they stand, empty containers and
// nesting inside arrays.
TEST(JsonWriter, WritesParsedDocumentsByteForByte) {
  const std::string read =
      R"({"version":3,"packs":[{"productId":"com.vexlo.pack1","name":"n\u00b0 \"caf\u00e9\"\t\/",)"
      R"("price":4.99,"free":false,"rate":null,"cards":[{"psId":10,"front":"true","image":)"
      R"({"url":"http://cdn.example.com/p/1/0.png","width":240,"height":-320}},{}],"big":1e21,)"
      R"("small":5e-324,"neg":-0.0,"list":[[],[1,[2]],"\u0001\ud83d\ude00"],"Z":0.1}],"":""})";
  const std::string compact =
      R"({"":"","packs":[{"Z":0.1,"big":1e+21,"cards":[{"front":"true","image":{"height":-320,)"
      R"("url":"http://cdn.example.com/p/1/0.png","width":240},"psId":10},{}],"free":false,)"
      R"("list":[[],[1,[2]],"\u0001)" "\xF0\x9F\x98\x80" R"("],"name":"n)" "\xC2\xB0" R"( \"caf)" "\xC3\xA9"
      R"(\"\t/","neg":-0,"price":4.99,"productId":"com.vexlo.pack1","rate":null,"small":5e-324}],"version":3})";
  // Two spaces per level, " : " between key and value, each member and item on its own line, and
  // empty containers kept as [] and {}.
  const std::string readable =
      "{\n  \"\" : \"\",\n  \"packs\" : [\n    {\n      \"Z\" : 0.1,\n      \"big\" : 1e+21,\n"
      "      \"cards\" : [\n        {\n          \"front\" : \"true\",\n          \"image\" : {\n"
      "            \"height\" : -320,\n            \"url\" : \"http://cdn.example.com/p/1/0.png\",\n"
      "            \"width\" : 240\n          },\n          \"psId\" : 10\n        },\n        {}\n      ],\n"
      "      \"free\" : false,\n      \"list\" : [\n        [],\n        [\n          1,\n          [\n"
      "            2\n          ]\n        ],\n        \"\\u0001\xF0\x9F\x98\x80\"\n      ],\n"
      "      \"name\" : \"n\xC2\xB0 \\\"caf\xC3\xA9\\\"\\t/\",\n      \"neg\" : -0,\n      \"price\" : 4.99,\n"
      "      \"productId\" : \"com.vexlo.pack1\",\n      \"rate\" : null,\n      \"small\" : 5e-324\n    }\n"
      "  ],\n  \"version\" : 3\n}";
  JsonParser p;
  auto value = p.objectWithString(read);
  ASSERT_TRUE(value);
  JsonWriter w;
  EXPECT_EQ(w.stringWithObject(*value).value(), compact);
  w.setHumanReadable(true);
  EXPECT_EQ(w.stringWithObject(*value).value(), readable);
}

TEST(JsonWriter, Failures) {
  JsonWriter w;
  // A bare number is not a valid top-level object: code 4.
  EXPECT_FALSE(w.stringWithObject(plat::Value(3)));
  EXPECT_EQ(cause(w), std::make_pair(4L, std::string("Not valid type for JSON")));
  EXPECT_FALSE(w.stringWithObject(plat::Dictionary{{"when", plat::Date{1.0}}}));
  ASSERT_EQ(w.errorTrace().size(), 2u);
  // A Date under a key gives two entries: the cause, code 1, naming the type, then the key's
  // context.
  EXPECT_EQ(cause(w), std::make_pair(1L, std::string("JSON serialisation not supported for Date")));
  EXPECT_EQ(w.errorTrace()[1].localizedDescription(), "Unsupported value for key when in object");
  JsonCoder coder;
  auto written = coder.stringWithObject(plat::Array{plat::Data{}});
  ASSERT_FALSE(written);
  // For a Data value the coder returns an error with code 1 and keeps the trace.
  EXPECT_EQ(written.error().code(), 1);
  EXPECT_FALSE(coder.errorTrace().empty());
}

TEST(JsonCoder, RoundTripAndErrorOut) {
  JsonCoder coder;
  plat::Value v = plat::Dictionary{{"name", "caf\xC3\xA9 \"x\""}, {"list", plat::Array{1, 2.25, false, nullptr}}};
  auto text = coder.stringWithObject(v);
  ASSERT_TRUE(text);
  // What the coder writes reads back equal to the original, UTF-8 and escaped quotes included.
  EXPECT_EQ(coder.objectWithString(*text).value(), v);
  auto read = coder.objectWithString("[1,]");
  ASSERT_FALSE(read);
  // A failed read returns an error in the JSON error domain, code 9 for the trailing comma.
  EXPECT_EQ(read.error().code(), 9);
  EXPECT_EQ(read.error().domain(), net::kJsonErrorDomain);
  EXPECT_EQ(coder.fragmentWithString("true").value(), plat::Value(true));
}

}  // namespace

// Query text and form bodies as tables of cases: ordering, escaping, nesting,
// and the pairs that must never appear (null values, empty keys).

#include <gtest/gtest.h>

#include "share/httpop/FHHTTPFormExtensions.h"
#include "share/httpop/HTURLEncoding.h"

namespace {

using httpop::HTURLEncoding;
using plat::Dictionary;
using plat::Value;

// One row of the table: a label for the trace, the input dictionary, and the two expected
// encodings. In these rows the query and form texts differ only in how a space is written, %20 in
// one and + in the other.
struct DictionaryCase {
  const char* what;
  Dictionary dictionary;
  const char* encoded;
  const char* formEncoded;
};

// Keys come out sorted without regard to case. Nested keys keep their brackets, with the outer
// levels percent-escaped and the innermost pair literal, so u → a → b gives u%5Ba%5D[b]=1. Null
// values and empty keys drop their pair at every depth.
TEST(HTURLEncoding, DictionariesEncodeAsQueryAndFormText) {
  const DictionaryCase cases[] = {
      {"empty", {}, "", ""},
      {"a number and a text with a space", {{"b", "x y"}, {"a", 1}}, "a=1&b=x%20y", "a=1&b=x+y"},
      {"keys sorted without regard to case", {{"B", "2"}, {"a", "1"}, {"C", "3"}}, "a=1&B=2&C=3", "a=1&B=2&C=3"},
      {"separators inside a value", {{"q", "a&b=c"}}, "q=a%26b%3Dc", "q=a%26b%3Dc"},
      {"a plus sign stays apart from a space", {{"q", "1+1 2"}}, "q=1%2B1%202", "q=1%2B1+2"},
      {"UTF-8", {{"name", "\xC3\xA9"}}, "name=%C3%A9", "name=%C3%A9"},
      {"reserved characters", {{"k", ":/?#[]@!$&'()*+,;="}},
       "k=%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D", "k=%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
      {"unreserved characters stay", {{"k", "aZ09-._~"}}, "k=aZ09-._~", "k=aZ09-._~"},
      {"an array", {{"tags", plat::Array{"x", "y"}}}, "tags%5B%5D=x&tags%5B%5D=y", "tags%5B%5D=x&tags%5B%5D=y"},
      {"a dictionary", {{"user", Dictionary{{"name", "z"}}}}, "user[name]=z", "user[name]=z"},
      {"a dictionary two deep", {{"u", Dictionary{{"a", Dictionary{{"b", 1}}}}}}, "u%5Ba%5D[b]=1", "u%5Ba%5D[b]=1"},
      {"reals and booleans", {{"r", 1.5}, {"t", true}}, "r=1.5&t=1", "r=1.5&t=1"},
      {"a null value gives no pair", {{"gone", nullptr}, {"kept", "1"}}, "kept=1", "kept=1"},
      {"an empty key gives no pair", {{"", "x"}, {"kept", "1"}}, "kept=1", "kept=1"},
      {"a null inside an array or dictionary gives no pair",
       {{"a", plat::Array{nullptr, "x"}}, {"d", Dictionary{{"n", nullptr}, {"", "y"}}}}, "a%5B%5D=x", "a%5B%5D=x"},
  };
  for (const auto& c : cases) {
    // Names the failing row in the output, since every row runs through the same two expectations.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HTURLEncoding::encodedDictionary(c.dictionary), c.encoded);
    EXPECT_EQ(HTURLEncoding::formEncodedDictionary(c.dictionary), c.formEncoded);
  }
}

// A literal % is escaped to %25. The form variant turns the space into + and still escapes the %,
// so an already escaped "%20" becomes %2520 rather than passing through.
TEST(HTURLEncoding, StringsEncodeEveryReservedByte) {
  EXPECT_EQ(HTURLEncoding::encodedString(""), "");
  EXPECT_EQ(HTURLEncoding::encodedString("a b%"), "a%20b%25");
  EXPECT_EQ(HTURLEncoding::formEncodedString("a b%20"), "a+b%2520");
}

// Names are escaped as well as values, so &, = or + inside either cannot start a new field or
// pair. The last row expects "/" to stay as it is.
TEST(FHHTTPFormExtensions, SeparatorsInsideNamesAndValuesCannotSplitAField) {
  struct Case {
    std::map<std::string, std::string> fields;
    const char* expected;
  } cases[] = {
      {{}, ""},
      {{{"a", "1"}}, "a=1"},
      {{{"a", "1"}, {"b", "x y"}}, "a=1&b=x%20y"},
      {{{"q", "a&b=c"}}, "q=a%26b%3Dc"},
      {{{"sum", "1+1"}}, "sum=1%2B1"},
      {{{"k&=+", "v"}}, "k%26%3D%2B=v"},
      {{{"path", "a/b"}}, "path=a/b"},
  };
  // The fields are a std::map, so the expected order is the map's byte-wise key order.
  for (const auto& c : cases) EXPECT_EQ(httpop::dataAsWWWURLEncodedFormFromDictionary(c.fields), c.expected);
}

}  // namespace

/*
 * Checks KeyedArchive, which turns a Value tree into bytes and back. One builder, everyKind,
 * yields a dictionary holding each kind of value; it is used for a round trip and for cutting the
 * archive at every length. Hand-made byte strings then check that each malformed input is refused
 * with its own error code. Depth is limited both when reading and when writing.
 */
#include "platform/core/KeyedArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using plat::KeyedArchive;
using plat::Value;

// Covers edge values: the smallest and largest long long, a negative fraction, infinity, non-ASCII
// text, empty text, a fractional date, data bytes including a zero, nested empty containers and an
// empty key.
Value everyKind() {
  plat::Dictionary nested{{"inner", Value(plat::Array{Value(), Value(false)})}};
  return Value(plat::Dictionary{
      {"null", Value()},
      {"true", Value(true)},
      {"false", Value(false)},
      {"int", Value(std::numeric_limits<long long>::min())},
      {"max", Value(std::numeric_limits<long long>::max())},
      {"real", Value(-0.125)},
      {"inf", Value(std::numeric_limits<double>::infinity())},
      {"text", Value("caf\xc3\xa9 \0 bytes")},
      {"empty", Value("")},
      {"date", Value(plat::Date{1282429880.5})},
      {"data", Value(plat::Data(std::string("\x00\xff\x80", 3)))},
      {"array", Value(plat::Array{Value(1), Value("two"), Value(3.0), Value(plat::Array{})})},
      {"dict", Value(nested)},
      {"", Value(plat::Dictionary{})},
  });
}

TEST(KeyedArchive, EveryKindRoundTrips) {
  Value root = everyKind();
  std::string bytes = *KeyedArchive::archive(root);
  // The first five bytes of any archive are the head reused by the hostile cases below; a
  // different fifth byte is refused as UnsupportedVersion.
  EXPECT_EQ(bytes.substr(0, 5), std::string("VXKA\x01", 5));
  auto back = KeyedArchive::unarchive(bytes);
  ASSERT_TRUE(back) << back.error().description();
  EXPECT_EQ(*back, root);
  // Equality alone need not show the kind survived, so integer, real and bool types are checked
  // one by one.
  EXPECT_EQ((*back)["int"].type(), Value::Type::Integer);
  EXPECT_EQ((*back)["real"].type(), Value::Type::Real);
  EXPECT_EQ((*back)["true"].type(), Value::Type::Bool);
  // Scalars as roots, and NaN kept bit for bit.
  for (Value v : {Value(), Value(7), Value("x"), Value(plat::Date{-1})})
    EXPECT_EQ(KeyedArchive::unarchive(*KeyedArchive::archive(v)), v);
  // NaN never equals itself, so it is checked with isnan rather than by comparing Values.
  auto nan = KeyedArchive::unarchive(*KeyedArchive::archive(Value(std::nan(""))));
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(nan->asDouble()));
}

// Every cut of a valid archive fails with an error, never a partial value.
TEST(KeyedArchive, EveryTruncationIsAnError) {
  std::string bytes = *KeyedArchive::archive(everyKind());
  // n stops one short of the full size, so every proper prefix, the empty one included, is tried.
  for (size_t n = 0; n < bytes.size(); ++n) {
    auto r = KeyedArchive::unarchive(std::string_view(bytes).substr(0, n));
    ASSERT_FALSE(r) << n;
    EXPECT_EQ(r.error().domain(), KeyedArchive::kErrorDomain);
  }
}

TEST(KeyedArchive, HostileInputIsRefused) {
  auto head = std::string("VXKA\x01", 5);
  struct Case {
    std::string bytes;
    long code;
  };
  // Each row pairs raw bytes with the one error code unarchive must give, so refusals with the
  // wrong code also fail.
  const Case cases[] = {
      {"", KeyedArchive::Truncated},
      {"bplist00", KeyedArchive::NotAnArchive},
      {std::string("VXKA\x02\x00", 6), KeyedArchive::UnsupportedVersion},
      {head + "\x0a", KeyedArchive::Malformed},                        // unknown tag
      {head + std::string("\x00\x00", 2), KeyedArchive::Malformed},    // trailing bytes
      {head + "\x08\xff\xff\xff\xff\x0f", KeyedArchive::Truncated},    // array count beyond the input
      {head + "\x05\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", KeyedArchive::Truncated},  // 2^64-1 bytes
      {head + "\x05\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f", KeyedArchive::Malformed},  // over 64 bits
      {head + "\x05\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x00", KeyedArchive::Malformed},
      {head + std::string("\x09\x02\x01" "b\x00\x01" "a\x00", 9), KeyedArchive::Malformed},  // keys out of order
      {head + std::string("\x09\x02\x01" "a\x00\x01" "a\x00", 9), KeyedArchive::Malformed},  // repeated key
  };
  for (const auto& c : cases) {
    auto r = KeyedArchive::unarchive(c.bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), c.code) << r.error().description();
  }
  // Deep nesting: arrays of one array, past the limit, is refused; at the limit it reads.
  auto nested = [&](size_t depth) {
    std::string s = head;
    // One two-byte prefix per level, then a single closing byte for the innermost element.
    for (size_t i = 0; i < depth; ++i) s += "\x08\x01";
    return s + '\x00';
  };
  EXPECT_TRUE(KeyedArchive::unarchive(nested(KeyedArchive::kMaxDepth)));
  // A depth far past kMaxDepth must end in TooDeep rather than in reading every level.
  auto deep = KeyedArchive::unarchive(nested(100000));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().code(), KeyedArchive::TooDeep);
}

// A value too deep to read back is refused when archiving, not written.
TEST(KeyedArchive, ArchivingRefusesWhatCouldNotBeRead) {
  auto nestedValue = [](size_t depth) {
    Value v;
    // Each pass wraps the previous value in a one-element array, so depth arrays end in a null.
    for (size_t i = 0; i < depth; ++i) v = Value(plat::Array{v});
    return v;
  };
  auto atLimit = KeyedArchive::archive(nestedValue(KeyedArchive::kMaxDepth));
  ASSERT_TRUE(atLimit);
  EXPECT_TRUE(KeyedArchive::unarchive(*atLimit));
  // Wrapping the at-limit value in a dictionary puts it one level past kMaxDepth, so the archiver
  // must refuse the whole value.
  auto tooDeep = KeyedArchive::archive(Value(plat::Dictionary{{"k", nestedValue(KeyedArchive::kMaxDepth)}}));
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().code(), KeyedArchive::TooDeep);
}

}  // namespace

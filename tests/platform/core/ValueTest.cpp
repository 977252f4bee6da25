#include <gtest/gtest.h>

#include "platform/core/Value.h"

using plat::Value;

namespace {

// Arrays and dictionaries in turn, `depth` levels, a number at the bottom.
Value chain(int depth) {
  Value v(7);
  for (int i = 0; i < depth; ++i) v = i % 2 ? Value(plat::Dictionary{{"k", std::move(v)}}) : Value(plat::Array{std::move(v)});
  return v;
}

int depthOf(const Value& root) {
  int depth = 0;
  for (const Value* v = &root; v->isArray() || v->isDictionary(); ++depth)
    v = v->isArray() ? &v->asArray().front() : &v->asDictionary().begin()->second;
  return depth;
}

// A million levels would overflow the stack if teardown recursed.
TEST(Value, DeepNestingIsTornDownWithoutRecursion) {
  { Value deep = chain(1000000); }
  // A subtree shared with another owner outlives the tree it was part of, whole.
  Value keep;
  {
    Value deep = chain(300000);
    const Value* v = &deep;
    for (int i = 0; i < 1000; ++i) v = v->isArray() ? &v->asArray().front() : &v->asDictionary().begin()->second;
    keep = *v;
  }
  EXPECT_EQ(depthOf(keep), 299000);
  // Replacing a deep value by assignment tears the old one down the same way.
  Value replaced = chain(1000000);
  replaced = Value(1);
  EXPECT_EQ(replaced.asInt(), 1);
}

}  // namespace

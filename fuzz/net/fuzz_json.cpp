// Parses arbitrary bytes as JSON in both dialects; whatever parses must
// write back in its dialect and parse again to the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/JsonParser.h"
#include "net/JsonWriter.h"

namespace {

// Numbers compare by value: a real that is integral is written without a
// fraction and reads back as an integer.
bool same(const plat::Value& a, const plat::Value& b) {
  if (a.isNumber() && b.isNumber() && !a.isBool() && !b.isBool()) return a.asDouble() == b.asDouble();
  if (a.type() != b.type()) return false;
  if (a.isArray()) {
    const auto &x = a.asArray(), &y = b.asArray();
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (!same(x[i], y[i])) return false;
    return true;
  }
  if (a.isDictionary()) {
    const auto &x = a.asDictionary(), &y = b.asDictionary();
    if (x.size() != y.size()) return false;
    for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
      if (i->first != j->first || !same(i->second, j->second)) return false;
    return true;
  }
  return a == b;
}

}  // namespace

namespace {

void roundTrip(const uint8_t* data, size_t size, net::JsonDialect dialect) {
  net::JsonParser parser;
  parser.setDialect(dialect);
  auto v = parser.fragmentWithString(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!v) {
    if (parser.errorTrace().empty()) abort();
    return;
  }
  net::JsonWriter writer;
  writer.setDialect(dialect);
  auto text = writer.stringWithFragment(*v);
  if (!text) abort();
  auto again = parser.fragmentWithString(*text);
  if (!again) abort();
  if (!same(*again, *v)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  roundTrip(data, size, net::JsonDialect::Strict);
  roundTrip(data, size, net::JsonDialect::Dropbox);
  return 0;
}

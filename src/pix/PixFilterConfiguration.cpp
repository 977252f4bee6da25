/*
 * Turns a configuration value into checked entries, then into filters. read walks the "Filters"
 * array, readEntry resolves each class through the lookup and each attribute name to one of its
 * methods, and readArgument parses the argument text with PixFilterArgumentMatch and floatValue
 * and checks it against the method's kind. Each step hands its error up through VX_TRY, so the
 * first bad entry fails the whole read. makeFilters then only replays the stored calls on fresh
 * instances.
 */
#include "pix/PixFilterConfiguration.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "pix/PixFilterArgumentMatch.h"
#include "pix/PixFilterClassLookup.h"

namespace pix {

namespace filter_configuration {

using Kind = PixFilterClass::ArgumentKind;

// Every error shares this domain and code 1; only the description tells them apart.
plat::Error configurationError(const std::string& why) {
  return plat::Error::withDescription(kPixFilterConfigurationErrorDomain, 1, "Filter configuration: " + why);
}

// A number as the text's `floatValue` reads it: blanks skipped, the longest
// decimal prefix, 0 without one. A value no float can hold is refused.
std::optional<float> floatValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    // A '+' is dropped because std::from_chars does not accept a leading plus.
    if (text[i] == '-') number += '-';
    ++i;
  }
  auto digits = [&] {
    size_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++], ++n;
    return n;
  };
  size_t count = digits();
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    count += digits();
  }
  // A bare sign, a lone "." or text with no digits reads as 0, so "abc" and "-" both give 0.
  if (count == 0) return 0.0f;
  // The exponent is kept only when at least one digit follows the 'e' and its sign: " -3.5e2x"
  // reads as -350, but "1e" and "1e+" read as 1.
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (text[j] == '+' || text[j] == '-') exponent += text[j++];
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
      number += exponent;
    }
  }
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  // A value outside the double range fails from_chars, and one that fits a double but not a float
  // is refused here; "1e40" is refused this way.
  if (ec != std::errc() || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
    return std::nullopt;
  return static_cast<float>(value);
}

// One "type(arguments)" text: a number, a point or a string.
using Item = std::variant<float, PixPoint, std::string>;

plat::Result<Item> readItem(const std::string& text) {
  auto match = PixFilterArgumentMatch::find(text);
  if (!match) return configurationError("\"" + text + "\" is not float(...), CGPoint(...) or NSString(...)");
  // A string takes only the text before the first comma, so "NSString(a, b)" gives "a".
  if (match->type == "NSString") return Item(match->first);
  auto x = floatValue(match->first);
  if (!x) return configurationError("\"" + text + "\" holds a number out of range");
  if (match->type == "float") return Item(*x);
  // Without a comma y reads from the empty text and is 0, so "CGPoint(1)" gives {1, 0}; with
  // several commas y comes from the last one, so "CGPoint(1, 2, 3)" gives {1, 3}.
  auto y = floatValue(match->second.value_or(""));
  if (!y) return configurationError("\"" + text + "\" holds a number out of range");
  return Item(PixPoint{*x, *y});
}

// A whole number the integer type can hold, or an error.
template <typename Integer>
plat::Result<void> checkWhole(float value, const std::string& name) {
  // A float converts to double exactly, so the floor test rejects any fraction. The range test
  // then runs in double: 2147483647 has no float, is read as 2147483648, and so is refused for
  // int, while -1 is refused for unsigned.
  const double v = value;
  if (std::floor(v) != v || v < static_cast<double>(std::numeric_limits<Integer>::min()) ||
      v > static_cast<double>(std::numeric_limits<Integer>::max()))
    return configurationError("\"" + name + "\" takes a whole number in range");
  return {};
}

plat::Result<PixFilterArgument> readArgument(const std::string& name, Kind kind, const plat::Value& value) {
  auto mismatch = [&] { return configurationError("\"" + name + "\" is given an argument of another type"); };
  if (value.isString()) {
    auto item = VX_TRY(readItem(value.asString()));
    // One number serves the Float, Integer and Unsigned kinds; the method's call casts it after
    // the whole-number check has passed.
    if (auto* number = std::get_if<float>(&item)) {
      if (kind == Kind::Integer) VX_TRY(checkWhole<int>(*number, name));
      if (kind == Kind::Unsigned) VX_TRY(checkWhole<unsigned>(*number, name));
      if (kind == Kind::Float || kind == Kind::Integer || kind == Kind::Unsigned) return PixFilterArgument(*number);
      return mismatch();
    }
    if (auto* point = std::get_if<PixPoint>(&item)) {
      if (kind == Kind::Point) return PixFilterArgument(*point);
      return mismatch();
    }
    if (kind == Kind::String) return PixFilterArgument(std::get<std::string>(item));
    return mismatch();
  }
  // A Numbers kind takes the array only if it holds no point, and a Points kind only if it holds
  // no number; an empty array passes for either kind and yields an empty list.
  if (value.isArray()) {
    // Numbers and points are collected; a string item adds nothing.
    std::vector<float> numbers;
    std::vector<PixPoint> points;
    for (const auto& element : value.asArray()) {
      if (!element.isString()) return configurationError("\"" + name + "\" lists something other than text");
      auto item = VX_TRY(readItem(element.asString()));
      if (auto* number = std::get_if<float>(&item)) numbers.push_back(*number);
      if (auto* point = std::get_if<PixPoint>(&item)) points.push_back(*point);
    }
    if (kind == Kind::Numbers && points.empty()) return PixFilterArgument(std::move(numbers));
    if (kind == Kind::Points && numbers.empty()) return PixFilterArgument(std::move(points));
    return mismatch();
  }
  // For example, a bare number or a dictionary given as an argument ends here.
  return configurationError("\"" + name + "\" is given neither text nor an array of texts");
}

plat::Result<PixFilterConfiguration::Entry> readEntry(const plat::Value& entry, const PixFilterClassLookup& lookup) {
  if (!entry.isDictionary()) return configurationError("a filter entry is not a dictionary");
  const plat::Value& className = entry["FilterName"];
  if (!className.isString()) return configurationError("a filter entry has no \"FilterName\"");
  const PixFilterClass* filterClass = lookup.filterClassNamed(className.asString());
  if (!filterClass) return configurationError("no filter class \"" + className.asString() + "\"");
  PixFilterConfiguration::Entry result{filterClass, {}};
  // An entry without "Attributes" is valid and makes a filter with no calls.
  if (!entry.contains("Attributes")) return result;
  const plat::Value& attributes = entry["Attributes"];
  if (!attributes.isDictionary()) return configurationError("\"Attributes\" is not a dictionary");
  // Calls are recorded in the order the dictionary yields its names.
  for (const auto& [name, value] : attributes.asDictionary()) {
    const PixFilterClass::Method* method = filterClass->methodNamed(name);
    if (!method) return configurationError(filterClass->name() + " has no method \"" + name + "\"");
    // The value given to a no-argument method is never read, so any value passes.
    if (method->kind == Kind::None) {
      result.calls.push_back({method, {}});
      continue;
    }
    auto argument = VX_TRY(readArgument(name, method->kind, value));
    result.calls.push_back({method, std::move(argument)});
  }
  return result;
}

}  // namespace filter_configuration

plat::Result<PixFilterConfiguration> PixFilterConfiguration::read(const plat::Value& configuration,
                                                                  const PixFilterClassLookup& lookup) {
  const plat::Value& filters = configuration["Filters"];
  // An empty "Filters" array is accepted and makes a configuration with no entries.
  if (!filters.isArray()) return filter_configuration::configurationError("no \"Filters\" array");
  PixFilterConfiguration result;
  for (const auto& entry : filters.asArray()) {
    auto read = VX_TRY(filter_configuration::readEntry(entry, lookup));
    result.entries_.push_back(std::move(read));
  }
  return result;
}

std::vector<std::shared_ptr<PixOutput>> PixFilterConfiguration::makeFilters() const {
  std::vector<std::shared_ptr<PixOutput>> filters;
  filters.reserve(entries_.size());
  for (const auto& entry : entries_) {
    auto filter = entry.filterClass->make();
    // read has already matched each argument to its method's kind, so every std::get inside a call
    // finds the alternative it expects.
    for (const auto& call : entry.calls) call.method->call(*filter, call.argument);
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace pix

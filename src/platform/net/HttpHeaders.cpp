/*
 * Keeps header fields as an ordered list of name/value pairs; every lookup scans the whole list
 * with an ASCII case-insensitive name match.
 */
#include "platform/net/HttpHeaders.h"

#include <algorithm>

namespace plat {

// Folds only ASCII A-Z, so non-ASCII bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// The new field goes to the end of the list, not to where the removed ones stood.
void HttpHeaders::set(const std::string& name, const std::string& value) {
  remove(name);
  fields_.emplace_back(name, value);
}

void HttpHeaders::add(const std::string& name, const std::string& value) { fields_.emplace_back(name, value); }

void HttpHeaders::remove(const std::string& name) {
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                               [&](const Field& f) { return equalsIgnoringCase(f.first, name); }),
                fields_.end());
}

bool HttpHeaders::contains(std::string_view name) const {
  return std::any_of(fields_.begin(), fields_.end(), [&](const Field& f) { return equalsIgnoringCase(f.first, name); });
}

std::optional<std::string> HttpHeaders::value(std::string_view name) const {
  std::optional<std::string> out;
  for (const auto& f : fields_) {
    if (!equalsIgnoringCase(f.first, name)) continue;
    // Fields of the same name are joined in received order: "a" then "b" give "a, b".
    if (out)
      *out += ", " + f.second;
    else
      out = f.second;
  }
  return out;
}

std::vector<std::string> HttpHeaders::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& f : fields_)
    if (equalsIgnoringCase(f.first, name)) out.push_back(f.second);
  return out;
}

}  // namespace plat

#pragma once
// Header fields of an HTTP message: order kept, names compared without
// regard to case. Repeated fields are kept apart (Set-Cookie needs that);
// `value()` joins them with ", " as one field.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

bool equalsIgnoringCase(std::string_view a, std::string_view b);

class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  // Replaces every field of that name with one.
  void set(const std::string& name, const std::string& value);
  void add(const std::string& name, const std::string& value);
  void remove(const std::string& name);
  bool contains(std::string_view name) const;
  std::optional<std::string> value(std::string_view name) const;
  std::vector<std::string> values(std::string_view name) const;

  const std::vector<Field>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  size_t size() const { return fields_.size(); }
  void clear() { fields_.clear(); }

 private:
  std::vector<Field> fields_;
};

}  // namespace plat

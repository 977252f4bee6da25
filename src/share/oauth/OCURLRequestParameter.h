#pragma once
// One name/value pair of a request to sign, with the query-text conversions
// of the OAuth layer. The value may be absent: it then encodes as "name=".
// Values, any thread.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace share::oauth {

class OCURLRequestParameter;
using OCURLRequestParameters = std::vector<OCURLRequestParameter>;
using OCParameterDictionary = std::map<std::string, std::string>;

class OCURLRequestParameter {
 public:
  OCURLRequestParameter() = default;
  OCURLRequestParameter(std::string name, std::optional<std::string> value)
      : name_(std::move(name)), value_(std::move(value)) {}
  virtual ~OCURLRequestParameter() = default;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::optional<std::string>& value() const { return value_; }
  void setValue(std::optional<std::string> value) { value_ = std::move(value); }

  // Encoded name, "=", encoded value.
  std::string URLEncodedParameterString() const;
  // The signing order: names by code point, then values; <0, 0 or >0.
  int compare(const OCURLRequestParameter& other) const;
  bool operator<(const OCURLRequestParameter& other) const { return compare(other) < 0; }
  bool operator==(const OCURLRequestParameter& other) const { return compare(other) == 0; }
  // "<OCURLRequestParameter: 0x… name=value>"; a pair that holds a secret
  // shows only its length.
  virtual std::string description() const;

  // Query text to pairs, in order: the value (never the name) is
  // percent-decoded; a piece without "=" is a pair without value.
  static OCURLRequestParameters parametersFromString(std::string_view text);
  static OCURLRequestParameters parametersFromDictionary(const OCParameterDictionary& dictionary);
  // Query text to a dictionary under the undecoded names; a later pair
  // replaces an earlier one, and a pair without value maps to "".
  static OCParameterDictionary parameterDictionaryFromString(std::string_view text);
  // The encoded pairs in list order joined by "&"; nothing is sorted.
  static std::string parameterStringForParameters(const OCURLRequestParameters& parameters);
  static std::string parameterStringForDictionary(const OCParameterDictionary& dictionary);

 protected:
  std::string describe(const char* className, const std::string& text) const;

 private:
  std::string name_;
  std::optional<std::string> value_;
};

}  // namespace share::oauth

#pragma once
// A dynamically typed value: what the phone's property lists, user defaults,
// notification user info and error user info held. Copyable, comparable.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace plat {

// Seconds since 1970-01-01 00:00:00 UTC.
struct Date {
  double secondsSince1970 = 0;
  bool operator==(const Date&) const = default;
};

// Raw bytes, kept apart from text.
struct Data {
  std::vector<uint8_t> bytes;
  Data() = default;
  explicit Data(std::vector<uint8_t> b) : bytes(std::move(b)) {}
  explicit Data(const std::string& s) : bytes(s.begin(), s.end()) {}
  std::string str() const { return std::string(bytes.begin(), bytes.end()); }
  bool operator==(const Data&) const = default;
};

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;

class Value {
 public:
  enum class Type : uint8_t { Null, Bool, Integer, Real, String, Date, Data, Array, Dictionary };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t(i)) {}
  Value(long i) : v_(int64_t(i)) {}
  Value(long long i) : v_(int64_t(i)) {}
  Value(unsigned i) : v_(int64_t(i)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(plat::Date d) : v_(d) {}
  Value(plat::Data d) : v_(std::move(d)) {}
  Value(plat::Array a) : v_(std::make_shared<plat::Array>(std::move(a))) {}
  Value(plat::Dictionary d) : v_(std::make_shared<plat::Dictionary>(std::move(d))) {}
  // Tears nested containers down with a work list, so a value nested a
  // million deep costs heap, never the thread's stack.
  ~Value();
  Value(const Value&) = default;
  Value(Value&&) noexcept = default;
  Value& operator=(const Value&) = default;
  Value& operator=(Value&&) noexcept = default;

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isNumber() const { return type() == Type::Integer || type() == Type::Real || type() == Type::Bool; }
  bool isString() const { return type() == Type::String; }
  bool isDate() const { return type() == Type::Date; }
  bool isData() const { return type() == Type::Data; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }

  // Loose readers in the manner of the phone's `boolValue`, `integerValue`,
  // `doubleValue`: numbers convert, numeric strings parse, anything else is 0.
  bool asBool() const;
  int64_t asInt() const;
  double asDouble() const;
  // Text of a string; empty for any other type.
  const std::string& asString() const;
  Date asDate() const;
  const Data& asData() const;
  const plat::Array& asArray() const;
  const plat::Dictionary& asDictionary() const;

  // Mutable access; converts a null value into an empty container first.
  plat::Array& array();
  plat::Dictionary& dictionary();

  // Dictionary lookup; a null value when absent or not a dictionary.
  const Value& operator[](const std::string& key) const;
  bool contains(const std::string& key) const;

  // A readable description, used for "%@".
  std::string description() const;

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

 private:
  using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, plat::Date, plat::Data,
                               std::shared_ptr<plat::Array>, std::shared_ptr<plat::Dictionary>>;
  Storage v_;
  void detach();
};

}  // namespace plat

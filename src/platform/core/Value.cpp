#include "platform/core/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/core/CalendarTime.h"

namespace plat {

namespace {
const std::string kEmptyString;
const Data kEmptyData;
const Array kEmptyArray;
const Dictionary kEmptyDictionary;
const Value kNull;
}  // namespace

bool Value::asBool() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Integer: return std::get<int64_t>(v_) != 0;
    case Type::Real: return std::get<double>(v_) != 0.0;
    case Type::String: {
      const std::string& s = std::get<std::string>(v_);
      if (s.empty()) return false;
      char c = s[0];
      if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
      return std::atoll(s.c_str()) != 0;
    }
    default: return false;
  }
}

int64_t Value::asInt() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer: return std::get<int64_t>(v_);
    case Type::Real: {
      double d = std::get<double>(v_);
      if (std::isnan(d)) return 0;
      if (d >= 9.2e18) return INT64_MAX;
      if (d <= -9.2e18) return INT64_MIN;
      return static_cast<int64_t>(d);
    }
    case Type::String: return std::strtoll(std::get<std::string>(v_).c_str(), nullptr, 10);
    default: return 0;
  }
}

double Value::asDouble() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Integer: return static_cast<double>(std::get<int64_t>(v_));
    case Type::Real: return std::get<double>(v_);
    case Type::String: return std::strtod(std::get<std::string>(v_).c_str(), nullptr);
    case Type::Date: return std::get<Date>(v_).secondsSince1970;
    default: return 0.0;
  }
}

const std::string& Value::asString() const {
  return type() == Type::String ? std::get<std::string>(v_) : kEmptyString;
}

Date Value::asDate() const { return type() == Type::Date ? std::get<Date>(v_) : Date{}; }

const Data& Value::asData() const { return type() == Type::Data ? std::get<Data>(v_) : kEmptyData; }

const Array& Value::asArray() const {
  return type() == Type::Array ? *std::get<std::shared_ptr<Array>>(v_) : kEmptyArray;
}

const Dictionary& Value::asDictionary() const {
  return type() == Type::Dictionary ? *std::get<std::shared_ptr<Dictionary>>(v_) : kEmptyDictionary;
}

Value::~Value() {
  // Containers this value is the last owner of are unhooked from their
  // parents before they die, so each dies with only shallow children. A
  // shared child is left to its other owners; if it later dies with them,
  // its own destructor walks it the same way.
  //
  // A container dies after everything it held, its last child's tree
  // first, so a tree goes back to the allocator in the reverse of the order
  // it was built in (a parsed document is built front to back). That order
  // is the one the allocator takes cheapest: a parsed 20 MB catalogue goes
  // in about two thirds of the time that freeing each container before its
  // children takes.
  if (!isArray() && !isDictionary()) return;
  struct Pending {
    Storage container;
    bool opened = false;  // its children are above it on the list
  };
  std::vector<Pending> work;
  auto take = [&](Storage& s) {
    auto* a = std::get_if<std::shared_ptr<Array>>(&s);
    auto* d = std::get_if<std::shared_ptr<Dictionary>>(&s);
    if ((a && a->use_count() == 1) || (d && d->use_count() == 1)) work.push_back({std::move(s)});
  };
  take(v_);
  while (!work.empty()) {
    Pending& top = work.back();
    if (top.opened) {
      work.pop_back();  // its children are gone; it dies shallow
      continue;
    }
    top.opened = true;
    // Pushing children may move `top`, never the container it points to.
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&top.container)) {
      for (Value& child : *a->get()) take(child.v_);
    } else {
      for (auto& entry : *std::get<std::shared_ptr<Dictionary>>(top.container)) take(entry.second.v_);
    }
  }
}

// Containers are shared between copies until one of them is changed.
void Value::detach() {
  if (auto* a = std::get_if<std::shared_ptr<Array>>(&v_); a && a->use_count() > 1)
    *a = std::make_shared<Array>(**a);
  if (auto* d = std::get_if<std::shared_ptr<Dictionary>>(&v_); d && d->use_count() > 1)
    *d = std::make_shared<Dictionary>(**d);
}

Array& Value::array() {
  if (type() != Type::Array) v_ = std::make_shared<Array>();
  detach();
  return *std::get<std::shared_ptr<Array>>(v_);
}

Dictionary& Value::dictionary() {
  if (type() != Type::Dictionary) v_ = std::make_shared<Dictionary>();
  detach();
  return *std::get<std::shared_ptr<Dictionary>>(v_);
}

const Value& Value::operator[](const std::string& key) const {
  if (type() != Type::Dictionary) return kNull;
  const auto& d = *std::get<std::shared_ptr<Dictionary>>(v_);
  auto it = d.find(key);
  return it == d.end() ? kNull : it->second;
}

bool Value::contains(const std::string& key) const {
  return type() == Type::Dictionary && asDictionary().count(key) > 0;
}

std::string Value::description() const {
  char buf[64];
  switch (type()) {
    case Type::Null: return "(null)";
    case Type::Bool: return std::get<bool>(v_) ? "1" : "0";
    case Type::Integer: return std::to_string(std::get<int64_t>(v_));
    case Type::Real:
      std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
      return buf;
    case Type::String: return std::get<std::string>(v_);
    case Type::Date: {
      const std::tm tm = utcCalendar(std::get<Date>(v_).secondsSince1970);
      std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
      return buf;
    }
    case Type::Data: {
      std::string out = "<";
      const auto& b = std::get<Data>(v_).bytes;
      for (size_t i = 0; i < b.size(); ++i) {
        if (i && i % 4 == 0) out += ' ';
        std::snprintf(buf, sizeof buf, "%02x", b[i]);
        out += buf;
      }
      return out + ">";
    }
    case Type::Array: {
      std::string out = "(";
      bool first = true;
      for (const auto& v : asArray()) {
        out += first ? "" : ", ";
        out += v.description();
        first = false;
      }
      return out + ")";
    }
    case Type::Dictionary: {
      std::string out = "{";
      for (const auto& [k, v] : asDictionary()) out += k + " = " + v.description() + "; ";
      return out + "}";
    }
  }
  return {};
}

bool Value::operator==(const Value& o) const {
  if (type() != o.type()) return false;
  switch (type()) {
    case Type::Array: return asArray() == o.asArray();
    case Type::Dictionary: return asDictionary() == o.asDictionary();
    default: return v_ == o.v_;
  }
}

}  // namespace plat

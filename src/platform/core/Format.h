#pragma once
// The format strings of the system ("%@", "%d", "%ld", "%lld", "%u", "%f",
// "%.2f", "%x", "%s", "%c", "%%", with flags, width and precision).
// "%@" takes any argument and prints its description; numeric conversions
// convert what they are given. A missing argument prints "(null)" or 0.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Value.h"

namespace plat {

class Error;

class FormatArg {
 public:
  using Storage = std::variant<int64_t, uint64_t, double, std::string, const void*>;

  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  FormatArg(T v) : v_(int64_t(v)) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T> && !std::is_same_v<T, bool>, int> = 0>
  FormatArg(T v) : v_(uint64_t(v)) {}
  FormatArg(bool v) : v_(int64_t(v ? 1 : 0)) {}
  FormatArg(double v) : v_(v) {}
  FormatArg(float v) : v_(double(v)) {}
  FormatArg(const char* s) : v_(std::string(s ? s : "(null)")) {}
  FormatArg(const std::string& s) : v_(s) {}
  FormatArg(std::string_view s) : v_(std::string(s)) {}
  FormatArg(const Value& v);
  FormatArg(const Error& e);
  FormatArg(const void* p) : v_(p) {}
  FormatArg(std::nullptr_t) : v_(std::string("(null)")) {}

  const Storage& storage() const { return v_; }

 private:
  Storage v_;
};

std::string formatArgs(const std::string& fmt, const std::vector<FormatArg>& args);

template <typename... Args>
std::string format(const std::string& fmt, const Args&... args) {
  return formatArgs(fmt, std::vector<FormatArg>{FormatArg(args)...});
}

// A size as a person reads it, in binary units: "3.0 GB", "256 MB", "900 bytes".
// Each finer precision adds a decimal; the finest (2) is in bytes.
std::string sizeInWords(uint64_t bytes, int finer = 0);

}  // namespace plat

#pragma once
// A value or the error that kept it from being made. Callers must look.
//
//   Result<Image> decode(...);      // a value or an error
//   Result<void> save(...);         // success or an error
//   VX_TRY(save(...));              // returns the error to our caller
//   Image i = VX_TRY(decode(...));  // or yields the value
//
// A Result reads like an optional where that is all a caller wants
// (`if (r)`, `*r`, `r->`, `value_or`), and keeps the error for those that
// report it.

#include <optional>
#include <utility>

#include "platform/core/Assert.h"
#include "platform/core/Error.h"

namespace plat {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  bool has_value() const { return ok(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    VX_ASSERT(!ok(), "Result::error: the result holds a value");
    return *error_;
  }
  T& value() {
    VX_ASSERT(ok(), "Result::value: the result holds an error");
    return *value_;
  }
  const T& value() const {
    VX_ASSERT(ok(), "Result::value: the result holds an error");
    return *value_;
  }
  template <typename U>
  T value_or(U&& fallback) const {
    return ok() ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }
  // Drops the error: only where a caller has decided no one needs to hear
  // why there is no value, so it is spelled out at the call.
  explicit operator std::optional<T>() const& { return value_; }
  explicit operator std::optional<T>() && { return std::move(value_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

  // Equal to a plain value when it holds an equal one, as an optional is.
  friend bool operator==(const Result& r, const T& v) { return r.ok() && *r.value_ == v; }

  // What VX_TRY yields once it has seen the result hold a value: moved out
  // of a temporary, copied out of a named result.
  T tryValue() && { return std::move(value()); }
  T tryValue() const& { return value(); }

 private:
  std::optional<T> value_;
  std::optional<Error> error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    VX_ASSERT(!ok(), "Result::error: the result is a success");
    return *error_;
  }
  // VX_TRY of a success yields nothing.
  void tryValue() const {}

 private:
  std::optional<Error> error_;
};

}  // namespace plat

// Evaluates an expression giving a Result; when it failed, returns its error
// from the enclosing function (whose return type is a Result, an Error or
// anything else an Error converts to). Otherwise it is an expression yielding
// the value (nothing for a Result<void>), so it serves both as a statement,
// `VX_TRY(save());`, and as a value, `auto image = VX_TRY(decode(bytes));`.
// A value held by a temporary result is moved out, so move-only values pass.
// It is a GNU statement expression (g++ and clang both have them; only
// -Wpedantic would object, and the house does not turn it on).
#define VX_TRY(expr)                                              \
  ({                                                              \
    auto&& vx_try_result_ = (expr);                               \
    if (!vx_try_result_.ok()) return vx_try_result_.error();      \
    std::forward<decltype(vx_try_result_)>(vx_try_result_).tryValue(); \
  })

#pragma once
// A value or the error that kept it from being made. Callers must look.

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
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

 private:
  std::optional<T> value_;
  std::optional<Error> error_;
};

}  // namespace plat

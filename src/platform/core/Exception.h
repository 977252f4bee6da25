/*
 * Declares the exception thrown with a name, a reason and a user-info dictionary, and the standard
 * exception names as string constants.
 */
#pragma once
// A named exception with a reason, as the phone's exception objects carried.

#include <stdexcept>
#include <string>

#include "platform/core/Value.h"

namespace plat {

class Exception : public std::runtime_error {
 public:
  // what() reads "name: reason", for example "NSRangeException: " followed by the reason; name and
  // reason are also kept apart for callers.
  Exception(std::string name, std::string reason, Dictionary userInfo = {})
      : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)),
        userInfo_(std::move(userInfo)) {}
  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }
  const Dictionary& userInfo() const { return userInfo_; }

 private:
  std::string name_;
  std::string reason_;
  Dictionary userInfo_;
};

inline constexpr const char* kInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* kInternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* kRangeException = "NSRangeException";
inline constexpr const char* kGenericException = "NSGenericException";

}  // namespace plat

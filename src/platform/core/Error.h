#pragma once
// An error value: domain, code and user info, as the phone's error objects.
// Errors chain through `underlying()`.

#include <memory>
#include <string>

#include "platform/core/Value.h"

namespace plat {

inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kLocalizedFailureReasonKey = "NSLocalizedFailureReason";
inline constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

class Error {
 public:
  Error() = default;
  Error(std::string domain, long code, Dictionary userInfo = {},
        std::shared_ptr<const Error> underlying = nullptr)
      : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)),
        underlying_(std::move(underlying)) {}

  // Shorthand for an error whose user info holds only a description.
  static Error withDescription(std::string domain, long code, std::string description);

  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const Dictionary& userInfo() const { return userInfo_; }
  const std::shared_ptr<const Error>& underlying() const { return underlying_; }

  // The user-info description, or a text built from domain and code.
  std::string localizedDescription() const;
  std::string description() const;

 private:
  std::string domain_;
  long code_ = 0;
  Dictionary userInfo_;
  std::shared_ptr<const Error> underlying_;
};

}  // namespace plat

/*
 * Builds errors that carry only a description and turns errors into text, recursing through the
 * underlying chain.
 */
#include "platform/core/Error.h"

namespace plat {

Error Error::withDescription(std::string domain, long code, std::string description) {
  return Error(std::move(domain), code, Dictionary{{kLocalizedDescriptionKey, Value(std::move(description))}});
}

std::string Error::localizedDescription() const {
  auto it = userInfo_.find(kLocalizedDescriptionKey);
  if (it != userInfo_.end() && it->second.isString()) return it->second.asString();
  // With no string description, the text comes from domain and code: domain "Descriptor", code 24
  // gives "...(Descriptor error 24.)".
  return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string Error::description() const {
  std::string s = "Error Domain=" + domain_ + " Code=" + std::to_string(code_);
  s += " \"" + localizedDescription() + "\"";
  if (!userInfo_.empty()) s += " UserInfo=" + Value(userInfo_).description();
  if (underlying_) s += " Underlying=(" + underlying_->description() + ")";
  return s;
}

}  // namespace plat

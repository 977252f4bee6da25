/*
 * Appends an error to the trace with a copy of the previous last error as its cause, so each entry
 * holds the chain.
 */
#include "net/JsonBase.h"

#include <memory>

namespace net {

void JsonBase::addErrorWithCode(JsonErrorCode code, const std::string& description) {
  plat::Dictionary info{{plat::kLocalizedDescriptionKey, description}};
  std::shared_ptr<const plat::Error> previous;
  if (!trace_.empty()) previous = std::make_shared<plat::Error>(trace_.back());
  trace_.emplace_back(kJsonErrorDomain, static_cast<long>(code), std::move(info), std::move(previous));
}

}  // namespace net

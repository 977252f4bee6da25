#pragma once
// An object that is not a value itself but can stand for one in JSON: the
// writer asks it for its value and writes that in its place.

#include "platform/core/Value.h"

namespace net {

class JsonProxy {
 public:
  virtual ~JsonProxy() = default;
  virtual plat::Value proxyForJson() const = 0;
};

}  // namespace net

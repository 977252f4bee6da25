#pragma once
// The pack list as the application shell starts it.

#include "pose/PackListService.h"

namespace pose {

class VXPackListService final : public pose::PackListService {
 public:
  // Makes `VXMyPackObject::sharedInstance()`, which reads every pack document.
  void makeShared() override;
};

}  // namespace pose

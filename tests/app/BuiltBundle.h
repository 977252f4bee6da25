#pragma once
// Points the main bundle at the built bundle (resources/ plus the artwork
// drawn at build time) for the life of the object.

#include <memory>
#include <string>

#include "platform/store/Bundle.h"

namespace apptest {

class BuiltBundle {
 public:
  BuiltBundle() : previous_(plat::Bundle::setMain(std::make_shared<plat::Bundle>(path()))) {}
  ~BuiltBundle() { plat::Bundle::setMain(previous_); }
  static std::string path() { return std::string(VX_BINARY_DIR) + "/resources"; }

 private:
  std::shared_ptr<plat::Bundle> previous_;
};

}  // namespace apptest

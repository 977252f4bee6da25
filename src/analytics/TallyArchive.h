#pragma once
// The byte form of the client's stored objects (files of the file cache, the
// session archives): the platform's keyed archive of a value. Reading does
// no I/O and refuses anything that is not one whole archive.

#include <string>

#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace analytics {

class TallyArchive {
 public:
  // An error for a value nested too deep to be read back.
  static plat::Result<std::string> archivedData(const plat::Value& object);
  static plat::Result<plat::Value> unarchivedObject(const std::string& bytes);
};

}  // namespace analytics

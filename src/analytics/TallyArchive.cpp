#include "analytics/TallyArchive.h"

#include "platform/store/PropertyList.h"

namespace analytics {

std::string TallyArchive::archivedData(const plat::Value& object) { return plat::writePropertyList(object); }

plat::Result<plat::Value> TallyArchive::unarchivedObject(const std::string& bytes) {
  return plat::readPropertyList(bytes);
}

}  // namespace analytics

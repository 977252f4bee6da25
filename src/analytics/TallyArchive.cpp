/*
 * Wraps the platform keyed archive so the client's stored values are turned into bytes and back in
 * one place; both calls return the archive's result, error included, unchanged.
 */
#include "analytics/TallyArchive.h"

#include "platform/core/KeyedArchive.h"

namespace analytics {

plat::Result<std::string> TallyArchive::archivedData(const plat::Value& object) { return plat::KeyedArchive::archive(object); }

plat::Result<plat::Value> TallyArchive::unarchivedObject(const std::string& bytes) {
  return plat::KeyedArchive::unarchive(bytes);
}

}  // namespace analytics

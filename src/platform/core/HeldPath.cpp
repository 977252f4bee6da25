/*
 * Shows a held path through shownPath, and joins names with one slash: "/proc/self/fd/5" / "a"
 * gives "/proc/self/fd/5/a".
 */
#include "platform/core/HeldPath.h"

#include "platform/core/Descriptor.h"

namespace plat {

std::string HeldPath::shown() const { return shownPath(reach_); }

HeldPath HeldPath::operator/(std::string_view name) const {
  std::string path = reach_;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return HeldPath(std::move(path));
}

}  // namespace plat

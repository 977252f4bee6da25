#pragma once
// A path under a folder this process holds open, written through its
// descriptor ("/proc/self/fd/N/..."): the kernel follows it to the folder
// held, whatever has been renamed or linked in the folder's old place since.
// That path means nothing to a person or to another program, so a HeldPath
// has two faces and no conversion to a plain string: `reach` for the
// system calls of this process, `shown` for every sentence a person reads
// and every argument another program is given. A message built from a
// HeldPath has to pick one, and picking the inner one reads as a mistake.
// A plain value; any thread.

#include <string>
#include <string_view>
#include <utility>

namespace plat {

class HeldPath {
 public:
  // `reach` is a path through a held descriptor, or any other path (which
  // is then shown as it is).
  explicit HeldPath(std::string reach) : reach_(std::move(reach)) {}

  // For this process's own system calls only.
  const std::string& reach() const { return reach_; }
  // The folder's real path now, or the path it was given by when that cannot
  // be had (shownPath).
  std::string shown() const;
  // The entry `name` under this path.
  HeldPath operator/(std::string_view name) const;

  bool operator==(const HeldPath&) const = default;

 private:
  std::string reach_;
};

}  // namespace plat

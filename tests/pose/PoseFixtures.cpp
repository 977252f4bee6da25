/*
 * Writes the generated fixture archives, sealed with the pose password, into one temporary folder
 * on first use, and builds each fixture's path inside it.
 */
#include "pose/PoseFixtures.h"

#include <stdexcept>

#include "posegen/Fixtures.h"
#include "pose/PosePassword.h"
#include "support/TestEnvironment.h"

namespace posetest {

const std::string& fixtureFolder() {
  static vxtest::TempDir dir;
  static bool written = [] {
    vxtest::TestEnvironment env;  // default settings, private root
    return !posegen::writeFixtures(dir.path(), pose::posePassword()).empty();
  }();
  // The write runs only once, so a failed first write makes this throw on every later call too.
  if (!written) throw std::runtime_error("fixtures could not be written");
  return dir.path();
}

std::string fixture(const std::string& name) { return fixtureFolder() + "/" + name; }

}  // namespace posetest

#pragma once
// The generated fixture archives, written once per test program into a
// private folder with the pose password of the default settings.

#include <string>

namespace posetest {

// Full path of a fixture archive ("v2-full.pgp", ...).
std::string fixture(const std::string& name);
// The folder holding them.
const std::string& fixtureFolder();

}  // namespace posetest

#pragma once
// Permission cases that hold for real when the tests run as root, as CI
// runs them. The superuser owns whatever it makes and passes every folder's
// mode, so a test needs another user for two kinds of case, and gets one
// without creating a user:
//
// - a folder of another user: root makes a fresh folder and gives it to
//   kOtherUser (chown), so the check under test meets a folder whose owner
//   is not the program's user, exactly as on a shared machine. Run as
//   anyone else, the test uses "/", which root owns.
// - what a user without access to a folder meets: the test runs again in
//   this test program, limited to itself, as kOtherUser (setpriv drops the
//   superuser's ids, groups and powers), where the kernel refuses what it
//   would refuse any user. Run as anyone else, the test needs no second run.
//   A test that reads the checkout or the build (a bundle, say) runs again
//   as the superuser without its power over modes instead: they may lie in
//   a folder only root may enter, while a folder of mode 0500 refuses a
//   write by its owner all the same.

#include <sys/types.h>

#include <string>

namespace vxtest {

// "nobody", which exists on every Debian system and owns nothing.
inline constexpr uid_t kOtherUser = 65534;

// A folder owned by another user than the one running the test, of mode
// `mode`: made as `path` and given to kOtherUser when running as root, else
// "/". A failure fails the running test.
std::string otherUsersFolder(const std::string& path, mode_t mode);

// True when the running test must run itself again as kOtherUser (the
// tests run as root), in which case `runAsOtherUser` does so.
bool needsOtherUser();
// Runs the running test again, alone, in this test program as kOtherUser,
// its output passed through; a test failure when it fails there, or when
// it did not run there (so a case cannot be passed by being skipped).
void runAsOtherUser();
// True when the running test passes every folder's mode (it runs as the
// superuser with its powers), in which case `runWithoutPowerOverModes`
// runs it again without them.
bool overridesModes();
// Runs the running test again, alone, in this test program as the
// superuser without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH (taken out of
// its bounding set), so modes bind it as they bind any owner; a test
// failure when it fails there, or when it did not run there.
void runWithoutPowerOverModes();

}  // namespace vxtest

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/core/Descriptor.h"
#include "support/TestEnvironment.h"

namespace {

using plat::Descriptor;

std::atomic<int> gInterruptions{0};
void countInterruption(int) { ++gInterruptions; }

// A signal that interrupts the wait (a handler installed without
// SA_RESTART, as a library might) does not end it: the wait goes on until
// the descriptor is ready, or until its deadline when it never is.
TEST(Descriptor, AWaitOutlastsSignalsAndEndsAtItsDeadline) {
  struct sigaction handler {}, previous {};
  handler.sa_handler = countInterruption;
  sigaction(SIGUSR1, &handler, &previous);
  gInterruptions = 0;
  auto pipe = Descriptor::pipe();
  ASSERT_TRUE(pipe.ok());
  const pthread_t waiter = pthread_self();
  std::thread interrupter([&] {
    while (gInterruptions < 3) {
      pthread_kill(waiter, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const char byte = 'x';
    EXPECT_EQ(::write(pipe->writeEnd.get(), &byte, 1), 1);
  });
  EXPECT_TRUE(plat::readyBy(pipe->readEnd.get(), plat::kNoDeadline));
  interrupter.join();
  EXPECT_GE(gInterruptions, 3);

  auto quiet = Descriptor::pipe();
  ASSERT_TRUE(quiet.ok());
  EXPECT_FALSE(plat::readyBy(quiet->readEnd.get(), plat::deadlineAfter(0.05)));
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace

namespace {

// A folder the program holds open is reached through "/proc/self/fd/N",
// which means nothing to another process: what it is handed, or a person
// reads, is the folder's real path at that moment, wherever it was moved.
TEST(Descriptor, APathThroughADescriptorIsShownAsTheFoldersRealPathNow) {
  vxtest::TempDir dir;
  const std::string folder = dir.file("held"), moved = dir.file("moved");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  Descriptor held(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(held);
  const std::string through = "/proc/self/fd/" + std::to_string(held.get());
  char real[4096];
  ASSERT_NE(::realpath(folder.c_str(), real), nullptr);
  EXPECT_EQ(plat::shownPath(through + "/Outbox/a.eml"), std::string(real) + "/Outbox/a.eml");
  EXPECT_EQ(plat::shownPath(through), real);
  ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
  ASSERT_NE(::realpath(moved.c_str(), real), nullptr);
  EXPECT_EQ(plat::shownPath(through + "/x"), std::string(real) + "/x");
  for (const std::string& other : {folder + "/x", std::string("relative/x"), std::string("/proc/self/fd/"),
                                   std::string("/proc/self/fdx/1"), std::string("/proc/self/fd/1x/y")})
    EXPECT_EQ(plat::shownPath(other), other);
}

// A folder whose real path the kernel cannot tell (4096 bytes or more) is
// shown by the path it was given by, never by the descriptor's; once
// forgotten, the path is as it came.
TEST(Descriptor, AFolderPastPathMaxIsShownByThePathItWasGivenBy) {
  vxtest::TempDir dir;
  Descriptor held(::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(held);
  const std::string name(250, 'd');
  for (size_t length = dir.path().size(); length < 4200; length += name.size() + 1) {
    ASSERT_EQ(::mkdirat(held.get(), name.c_str(), 0700), 0);
    Descriptor below(::openat(held.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(below);
    held = std::move(below);
  }
  const std::string through = "/proc/self/fd/" + std::to_string(held.get());
  EXPECT_EQ(plat::shownPath(through + "/HandOver/a.jpg"), through + "/HandOver/a.jpg") << "nothing better is known";
  plat::showHeldFolderAs(held.get(), "/given/root");
  EXPECT_EQ(plat::shownPath(through + "/HandOver/a.jpg"), "/given/root/HandOver/a.jpg");
  EXPECT_EQ(plat::shownPath(through), "/given/root");
  plat::forgetHeldFolder(held.get());
  EXPECT_EQ(plat::shownPath(through), through);
}

}  // namespace

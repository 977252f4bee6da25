#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/Descriptor.h"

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

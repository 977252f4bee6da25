#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/ShutdownOrder.h"

namespace {

using plat::ShutdownOrder;
using plat::ShutdownStage;

// Stages run in their order whatever the order of adding; within a stage the
// order of adding holds; a step added while the order runs runs if its stage
// is still to come; a step taken back (its handle dropped) does not run; a
// second run does nothing.
TEST(ShutdownOrder, RunsStagesInOrderOnceAndOnlyStepsStillRegistered) {
  ShutdownOrder order;
  std::vector<std::string> ran;
  std::vector<ShutdownOrder::Registration> keep;
  keep.push_back(order.add(ShutdownStage::Store, "store", [&] { ran.push_back("store"); }));
  keep.push_back(order.add(ShutdownStage::EndThreads, "threads", [&] { ran.push_back("threads"); }));
  keep.push_back(order.add(ShutdownStage::StopWork, "roads", [&] {
    ran.push_back("roads");
    keep.push_back(order.add(ShutdownStage::EndThreads, "late", [&] { ran.push_back("late"); }));
  }));
  keep.push_back(order.add(ShutdownStage::StopWork, "listener", [&] { ran.push_back("listener"); }));
  {
    auto dropped = order.add(ShutdownStage::StopWork, "dropped", [&] { ran.push_back("dropped"); });
  }
  EXPECT_FALSE(order.hasRun());
  order.run();
  order.run();
  EXPECT_TRUE(order.hasRun());
  EXPECT_EQ(ran, (std::vector<std::string>{"roads", "listener", "threads", "late", "store"}));
}

// After the last stage each check still registered is asked once: what still
// runs is logged and returned, whichever stage's step should have ended it;
// what a step ended, and a check taken back, is not reported.
TEST(ShutdownOrder, ReportsWhatStillRunsAfterTheLastStep) {
  ShutdownOrder order;
  bool uploading = true, soundOpen = true, boxShown = true, takenBack = true;
  int asked = 0;
  auto answer = [&asked](const bool& flag) {
    return [&asked, &flag] {
      ++asked;
      return flag;
    };
  };
  std::vector<ShutdownOrder::Registration> keep;
  keep.push_back(order.add(ShutdownStage::StopWork, "uploads cancelled", [&] { uploading = false; }));
  keep.push_back(order.add(ShutdownStage::EndThreads, "sound closed", [] {}));  // closes nothing
  keep.push_back(order.check("an upload", answer(uploading)));
  keep.push_back(order.check("the sound device", answer(soundOpen)));
  keep.push_back(order.check("the share box", answer(boxShown)));
  {
    auto dropped = order.check("taken back", answer(takenBack));
  }
  std::vector<std::string> stillRan;
  {
    plat::LogCapture log;
    stillRan = order.run();
    EXPECT_TRUE(log.contains("ShutdownOrder: the sound device still ran after the last step"));
    EXPECT_FALSE(log.contains("an upload"));
  }
  EXPECT_EQ(stillRan, (std::vector<std::string>{"the sound device", "the share box"}));
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(order.run().empty());
  EXPECT_EQ(asked, 3);
}

// A request (a signal, say) is seen by whoever asks and wakes the one who
// sleeps; the first signal is the one kept.
TEST(ShutdownOrder, RequestIsSeenAndWakes) {
  ShutdownOrder order;
  int woken = 0;
  order.setWakeHandler([&] { ++woken; });
  EXPECT_FALSE(order.isRequested());
  order.request(15);
  order.request(2);
  EXPECT_TRUE(order.isRequested());
  EXPECT_EQ(order.requestingSignal(), 15);
  EXPECT_EQ(woken, 2);
}

// A request made before anyone listens (a signal while the program is still
// launching) wakes the listener as soon as it is set.
TEST(ShutdownOrder, ARequestBeforeTheListenerIsNotLost) {
  ShutdownOrder order;
  order.request(15);
  int woken = 0;
  order.setWakeHandler([&] { ++woken; });
  EXPECT_EQ(woken, 1);
}

// A handle that outlives its order does nothing when dropped.
TEST(ShutdownOrder, HandleOutlivingItsOrderIsHarmless) {
  ShutdownOrder::Registration handle;
  {
    ShutdownOrder order;
    handle = order.add(ShutdownStage::Store, "store", [] {});
  }
  handle.reset();
  SUCCEED();
}

}  // namespace

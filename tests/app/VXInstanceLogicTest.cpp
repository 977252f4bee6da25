// One program per data root, seen from the program that holds it: what later
// starts hand over is taken at once, run on the main loop once the
// application has launched, and still run when the program ends before its
// loop came round to it; once ending, the program takes nothing more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/VXInstance.h"
#include "platform/net/UrlHandOff.h"
#include "platform/store/Paths.h"
#include "support/TestEnvironment.h"

namespace {

using app::VXInstance;
using app::VXProgramOptions;

int handOver(const std::string& url, app::VXProgramMode mode = app::VXProgramMode::Automatic) {
  VXProgramOptions options;
  options.launchURL = url;
  options.mode = mode;
  auto claimed = VXInstance::claim(options);
  return std::holds_alternative<int>(claimed) ? std::get<int>(claimed) : -1;
}

class VXInstanceTest : public vxtest::VexloTest {
 protected:
  void SetUp() override { unsetenv("XDG_RUNTIME_DIR"); }
};

TEST_F(VXInstanceTest, HandedOverURLsRunOnTheMainLoopOnceLaunchedAndUntilTheEnd) {
  auto claimed = VXInstance::claim(VXProgramOptions{});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<VXInstance>>(claimed)) << "the first start holds the data root";
  auto& instance = *std::get<std::unique_ptr<VXInstance>>(claimed);
  EXPECT_EQ(handOver("vivoruvi://auth?early"), 0) << "taken during the launch";

  std::vector<std::string> got;
  instance.deliverTo([&](const std::string& url) { got.push_back(url.empty() ? "show" : url); });
  EXPECT_EQ(got, std::vector<std::string>{"vivoruvi://auth?early"});
  EXPECT_EQ(handOver(""), 0) << "a start with no URL asks the program to show itself";
  EXPECT_EQ(handOver("vivoruvi://auth?late"), 0);
  EXPECT_EQ(got.size(), 1u) << "nothing runs on the listener's thread";
  ASSERT_TRUE(loop().runUntil([&] { return got.size() == 3; }));
  EXPECT_EQ(got, (std::vector<std::string>{"vivoruvi://auth?early", "show", "vivoruvi://auth?late"}));
  EXPECT_EQ(handOver("vivoruvi://auth?x", app::VXProgramMode::Headless), 1) << "a headless run is not handed over";

  // Taken, then the program ends before its loop runs again: it still runs;
  // what comes after is refused, and the sender is told why.
  EXPECT_EQ(handOver("vivoruvi://auth?last"), 0);
  instance.stopTaking();
  EXPECT_EQ(got.back(), "vivoruvi://auth?last");
  const auto place = plat::UrlHandOff::placeFor(plat::Paths::shared().heldRoot());
  EXPECT_EQ(plat::UrlHandOff::send(place.socket.reach(), "vivoruvi://auth?too-late").delivery,
            plat::UrlHandOff::Delivery::Ending);
  loop().runUntil([] { return false; }, 0.1);
  EXPECT_EQ(got.size(), 4u);
}

}  // namespace

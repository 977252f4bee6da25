// The delegate's part of the program's end, with everything it ends under
// way at once: a road's upload, the share box with its tap-to-close on the
// window, the analytics agent, and a connection whose thread cannot end at
// once (as one in a name look-up cannot). Once the order has run nothing of
// them is left, and the delegate and the window go before the box does, as
// the program lets them go. A step lost shows every time: in what the order
// reports, in the log, or (the box) as a use of the freed window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BuiltBundle.h"
#include "RecordingServices.h"
#include "WaitingLookup.h"
#include "app/VXAppDelegate.h"
#include "platform/core/Log.h"
#include "platform/core/ShutdownOrder.h"
#include "platform/net/HttpBodySource.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlConnectionDelegate.h"
#include "platform/store/Settings.h"
#include "platform/ui/Application.h"
#include "share/VXShareProgressView.h"
#include "store/ReleaseNotesLookup.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"

namespace {

using namespace std::chrono_literals;

// A request body that gives nothing until its connection is cancelled, and
// then takes a third of a second to return: the connection's thread ends
// that long after the cancel, never at once.
class SlowToEndBody final : public plat::HttpBodySource {
 public:
  std::weak_ptr<plat::UrlConnection> connection;
  std::atomic<bool> entered{false}, returned{false};

  std::optional<uint64_t> length() const override { return 1; }
  ssize_t read(uint8_t*, size_t) override {
    entered = true;
    for (;;) {
      auto c = connection.lock();
      if (!c || c->isCancelled()) break;
      c.reset();
      std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(300ms);
    returned = true;
    return -1;
  }
};

class IgnoringDelegate final : public plat::UrlConnectionDelegate {};

class NoReleaseNotes final : public store::ReleaseNotesLookup {
 public:
  std::optional<plat::Error> error() const override { return plat::Error("test", 1); }
  std::string version() const override { return {}; }
  std::string releaseNotesText() const override { return {}; }
};

class ExitOrderTest : public vxtest::VexloTest {
 protected:
  ExitOrderTest() {
    std::ofstream(env.root() + "/settings") << "\"AnalyticsApiKey\" = \"ABCDEFGHIJ0123456789\";\n";
    plat::Settings::setShared(nullptr);
    previousApp = plat::Application::setShared(std::make_shared<plat::Application>());
    previousTerminate = std::get_terminate();
    app::VXAppServices s;
    s.analytics = analytics;
    s.sharing = sharing;
    s.progress = box;
    s.releaseNotes = [this](const std::string&) -> std::shared_ptr<store::ReleaseNotesLookup> {
      if (nextLookup) return std::exchange(nextLookup, nullptr);
      return std::make_shared<NoReleaseNotes>();
    };
    delegate = std::make_shared<app::VXAppDelegate>(s);
    plat::Application::shared().setDelegate(delegate);
  }
  ~ExitOrderTest() override {
    std::set_terminate(previousTerminate);
    if (connection) connection->cancel();
    EXPECT_TRUE(vxtest::waitForNetworkWorkToEnd());
    plat::Application::shared().setKeyWindow(nullptr);
    plat::Application::shared().setDelegate(nullptr);
    delegate.reset();
    plat::Application::setShared(previousApp);
  }

  apptest::BuiltBundle bundle;
  apptest::Journal journal = apptest::makeJournal();
  std::shared_ptr<apptest::RecordingAnalytics> analytics = std::make_shared<apptest::RecordingAnalytics>(journal);
  std::shared_ptr<apptest::RecordingSharing> sharing = std::make_shared<apptest::RecordingSharing>(journal);
  std::shared_ptr<share::VXShareProgressView> box = std::make_shared<share::VXShareProgressView>();
  std::shared_ptr<app::VXAppDelegate> delegate;
  std::shared_ptr<plat::UrlConnection> connection;
  // The version check's next lookup, when a test gives one.
  std::shared_ptr<store::ReleaseNotesLookup> nextLookup;
  std::shared_ptr<plat::Application> previousApp;
  std::terminate_handler previousTerminate = nullptr;
};

TEST_F(ExitOrderTest, NothingItEndsIsLeftWhenTheDelegateAndWindowGo) {
  ASSERT_TRUE(plat::Application::shared().launch());
  ASSERT_TRUE(analytics->isRunning());
  sharing->uploading = true;
  box->showUpdateProgress("Uploading");
  box->updateMessage("The upload failed.", true);
  ASSERT_TRUE(box->hasTapGesture()) << "the box holds on to the window";

  vxtest::LoopbackHttpServer server;
  auto body = std::make_shared<SlowToEndBody>();
  plat::UrlRequest request(*plat::Url::parse(server.url("/upload")));
  request.method = "POST";
  request.deadline = 0;
  request.bodyStream = [body] { return body; };
  connection = plat::UrlConnection::create(request, std::make_shared<IgnoringDelegate>(), &loop());
  body->connection = connection;
  connection->start();
  for (int i = 0; i < 1000 && !body->entered; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(body->entered) << "the connection is sending its body";

  plat::ShutdownOrder order;
  std::vector<std::string> stillRan;
  {
    plat::LogCapture log;
    auto steps = delegate->shutdownSteps(order);
    stillRan = order.run();
    EXPECT_FALSE(log.contains("still ran")) << "the connection's thread was waited for";
  }
  std::string leftovers;
  for (const auto& what : stillRan) leftovers += what + "; ";
  EXPECT_TRUE(stillRan.empty()) << leftovers;
  EXPECT_TRUE(body->returned) << "the connection's thread ended before the order did";
  // The roads stop first, analytics last of the three.
  auto at = [&](const std::string& line) { return std::find(journal->begin(), journal->end(), line) - journal->begin(); };
  EXPECT_LT(at("sharing.cancelUploads"), at("analytics.stop"));
  EXPECT_LT(at("analytics.stop"), std::ptrdiff_t(journal->size()));

  // The program lets the delegate and its window go; the process-wide box
  // goes with the exit handlers, after them.
  plat::Application::shared().setKeyWindow(nullptr);
  plat::Application::shared().setDelegate(nullptr);
  delegate.reset();
  EXPECT_FALSE(box->isShown());
  box.reset();
}

// A version check whose lookup waits for a server that never answers (and
// whose connection the end does not reach) is cancelled by the end, which
// then waits for it: the end neither hangs on it nor leaves it running.
TEST_F(ExitOrderTest, TheEndCancelsAVersionCheckThatWaits) {
  auto lookup = std::make_shared<apptest::WaitingLookup>();
  nextLookup = lookup;
  delegate->checkNewUpdates();
  for (int i = 0; i < 1000 && !lookup->started; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(lookup->started);

  plat::ShutdownOrder order;
  auto steps = delegate->shutdownSteps(order);
  (void)order.run();
  EXPECT_TRUE(lookup->isFinished());
  EXPECT_TRUE(lookup->sawCancel) << "the lookup ended by itself, not by the end's cancel";
}

}  // namespace

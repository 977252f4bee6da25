// The release-notes lookup against a loopback lookup endpoint.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/OperationQueue.h"
#include "platform/net/UrlConnection.h"
#include "store/VXReleaseNotesDownloadOperation.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"

namespace {

using ReleaseNotesLookupTest = vxtest::VexloTest;

TEST_F(ReleaseNotesLookupTest, RepliesAsATable) {
  struct Case {
    const char* reply;
    bool ok;
    const char* version;
    const char* notes;
  };
  const Case cases[] = {
      {R"({"resultCount":1,"results":[{"version":"2.1","releaseNotes":"New packs."}]})", true, "2.1", "New packs."},
      {R"({"results":[{"releaseNotes":"Fixes."}]})", true, "", "Fixes."},
      {R"({"results":[]})", false, "", ""},
      {R"({"results":[{"version":"2.1"}]})", false, "", ""},
      {R"({"results":[{"version":"2.1","releaseNotes":7}]})", false, "", ""},
      {R"(["results"])", false, "", ""},
      {"not json", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    store::VXReleaseNotesDownloadOperation op("http://127.0.0.1:1/lookup", "123", "US");
    op.readReply(c.reply);
    EXPECT_EQ(!op.error(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(op.error()->domain(), store::kReleaseNotesErrorDomain);
      EXPECT_EQ(op.error()->code(), 0);
    }
    EXPECT_EQ(op.version(), c.version);
    EXPECT_EQ(op.releaseNotesText(), c.notes);
  }
}

TEST_F(ReleaseNotesLookupTest, RunsOnItsQueueWithoutTheMainLoop) {
  vxtest::LoopbackHttpServer server;
  server.route("/lookup?id=123&country=FR",
               vxtest::LoopbackResponse::text(R"({"results":[{"version":"3.0","releaseNotes":"Notes"}]})"));
  auto op = std::make_shared<store::VXReleaseNotesDownloadOperation>(server.url("/lookup"), "123", "FR");
  EXPECT_EQ(op->requestURL(), server.url("/lookup") + "?id=123&country=FR");
  plat::OperationQueue queue("lookup");
  queue.setMaxConcurrentOperationCount(1);
  queue.addOperation(op);
  queue.waitUntilAllOperationsAreFinished();
  ASSERT_FALSE(op->error());
  EXPECT_EQ(op->version(), "3.0");
  EXPECT_EQ(op->releaseNotesText(), "Notes");

  auto failing = std::make_shared<store::VXReleaseNotesDownloadOperation>("http://127.0.0.1:1/lookup", "1", "US");
  queue.addOperation(failing);
  queue.waitUntilAllOperationsAreFinished();
  ASSERT_TRUE(failing->error());
  EXPECT_NE(failing->error()->domain(), store::kReleaseNotesErrorDomain) << "the connection's own error";
}

// An endless reply fails the lookup at the limit of a body kept in memory.
TEST_F(ReleaseNotesLookupTest, AnEndlessReplyFailsAtTheMemoryLimit) {
  vxtest::LoopbackHttpServer server;
  // Ends well past the limit, so a lookup without one finishes and the test
  // says so instead of waiting.
  auto endless = vxtest::LoopbackResponse::endlessBody("application/json");
  endless.closeAfterBodyBytes = 4 * plat::UrlConnection::kDefaultReplyLimit;
  server.route("/lookup", endless);
  auto op = std::make_shared<store::VXReleaseNotesDownloadOperation>(server.url("/lookup"), "123", "FR");
  plat::OperationQueue queue("lookup");
  queue.addOperation(op);
  queue.waitUntilAllOperationsAreFinished();
  ASSERT_TRUE(op->error()) << "the lookup read the whole reply";
  EXPECT_EQ(op->error()->domain(), plat::kUrlErrorDomain) << op->error()->localizedDescription();
  EXPECT_EQ(op->error()->code(), plat::UrlErrorDataLengthExceedsMaximum) << op->error()->localizedDescription();
  EXPECT_TRUE(op->releaseNotesText().empty());
}

// The program's end cancels every connection still running; a lookup whose
// server (or proxy) never answers ends with its connection instead of
// waiting for an answer that no cancelled connection gives.
TEST_F(ReleaseNotesLookupTest, EndsWhenTheProgramsEndCancelsItsConnection) {
  vxtest::LoopbackHttpServer server([](const vxtest::LoopbackRequest&) {
    vxtest::LoopbackResponse silent;
    silent.hold = true;
    return silent;
  });
  auto op = std::make_shared<store::VXReleaseNotesDownloadOperation>(server.url("/lookup"), "123", "FR");
  plat::OperationQueue queue("lookup");
  queue.addOperation(op);
  ASSERT_TRUE(server.waitForHeld(1, 10));
  EXPECT_TRUE(plat::UrlConnection::cancelAllAndWait(10));
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!op->isFinished() && std::chrono::steady_clock::now() < guard)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(op->isFinished()) << "the lookup still waits";
  op->cancel();  // lets a lookup that waits end, so the queue can
  queue.waitUntilAllOperationsAreFinished();
  server.releaseHeld();
}

}  // namespace

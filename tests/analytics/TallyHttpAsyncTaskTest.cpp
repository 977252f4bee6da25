/*
 * Exercises TallyHttpAsyncTask against a loopback collector server. The post helper starts one
 * task, runs the run loop until the delegate has recorded an outcome, and returns that outcome for
 * checks. RecordingTaskDelegate stores every success, failure or cancel callback together with its
 * response, so a test sees both which callback fired and how many times. The last tests cover
 * TallyHTTPResponse's description, its save to disk and read back, and the query and URL string
 * helpers.
 */
#include "analytics/TallyHttpAsyncTask.h"

#include <gtest/gtest.h>

#include "analytics/TallyConnectionDelegate.h"
#include "analytics/TallyHTTPResponse.h"
#include "analytics/TallyHttpAsyncTaskDelegate.h"
#include "analytics/TallyNetworkUtil.h"
#include "platform/core/RunLoop.h"
#include "support/TestEnvironment.h"
#include "support/net/RefusedPort.h"
#include "TallyCollector.h"

namespace analytics {
namespace {

using vxtest::LoopbackRequest;
using vxtest::LoopbackResponse;

struct RecordedOutcome {
  std::string kind;
  TallyHTTPResponse response;
};

class RecordingTaskDelegate final : public TallyHttpAsyncTaskDelegate {
 public:
  // Each callback appends the kind of outcome with a copy of its response, in arrival order.
  void requestSuccessful(TallyHttpAsyncTask&, const TallyHTTPResponse& r) override { outcomes.push_back({"success", r}); }
  void requestDidFail(TallyHttpAsyncTask&, const TallyHTTPResponse& r) override { outcomes.push_back({"fail", r}); }
  void requestDidCancel(TallyHttpAsyncTask&, const TallyHTTPResponse& r) override { outcomes.push_back({"cancel", r}); }
  std::vector<RecordedOutcome> outcomes;
};

class TallyHttpAsyncTaskTest : public vxtest::VexloTest {
 protected:
  // Resets the shared network state, so what one test leaves there does not reach the next.
  ~TallyHttpAsyncTaskTest() override { TallyNetworkUtil::cleanup(); }
  // Runs one POST to `url` and returns its one outcome.
  RecordedOutcome post(const std::string& url) {
    auto delegate = std::make_shared<RecordingTaskDelegate>();
    auto task = TallyHttpAsyncTask::post(url, "body", delegate);
    // The task is checked only for being set; a task that is not set would leave the wait below to
    // time out.
    EXPECT_TRUE(task);
    // Waits up to 20 s for the first callback.
    EXPECT_TRUE(loop().runUntil([&] { return !delegate->outcomes.empty(); }, 20));
    // Runs the loop a further 0.1 s with a condition that never holds, so any second callback
    // arrives before the count is checked.
    loop().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(delegate->outcomes.size(), 1u);
    // When no callback came, an empty outcome is returned, so the caller's checks fail instead of
    // indexing an empty list.
    return delegate->outcomes.empty() ? RecordedOutcome{} : delegate->outcomes[0];
  }
  tallytest::TallyCollector collector;
};

TEST_F(TallyHttpAsyncTaskTest, OutcomesOfAnswersAndFailures) {
  collector.server().route("/empty", LoopbackResponse::text("", 204));
  collector.server().route("/broken", LoopbackResponse::text("error page", 500));
  auto ok = post(collector.url("/empty"));
  EXPECT_EQ(ok.kind, "success");
  EXPECT_EQ(ok.response.statusCode(), 204);
  EXPECT_EQ(ok.response.body(), "");
  // A 204 with no body is a success and records no network error.
  EXPECT_FALSE(TallyNetworkUtil::lastNetworkOperationError());

  auto broken = post(collector.url("/broken"));
  EXPECT_EQ(broken.kind, "fail");
  EXPECT_EQ(broken.response.statusCode(), 500);
  EXPECT_EQ(broken.response.body(), "error page");
  // A 500 fails through its status and not through a transport error; the body and headers are
  // still kept.
  EXPECT_FALSE(broken.response.error());
  EXPECT_EQ(broken.response.headers().count("content-type"), 1u);
  // The failure is also stored as the last network error, with the domain and code checked below.
  auto last = TallyNetworkUtil::lastNetworkOperationError();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->domain(), "Failed to load url");
  EXPECT_EQ(last->code(), 4);

  vxtest::RefusedPort dead;
  auto refused = post("https://localhost:" + std::to_string(dead.port()) + "/");
  EXPECT_EQ(refused.kind, "fail");
  // A port that refuses connections gives a failure with status 0 and a transport error attached.
  EXPECT_EQ(refused.response.statusCode(), 0);
  EXPECT_TRUE(refused.response.error());
}

// An endless answer is read no further than the task's limit and none of it
// is kept; its status decides the outcome.
TEST_F(TallyHttpAsyncTaskTest, EndlessAnswerStopsAtTheLimitAndKeepsNothing) {
  // Ends well past the limit, so a task without one finishes.
  LoopbackResponse endless = LoopbackResponse::endlessBody("text/plain");
  // The server closes only after four times the limit, so finishing within the wait depends on the
  // task stopping at the limit.
  endless.closeAfterBodyBytes = 4 * TallyHttpAsyncTask::kMaxResponseBodyBytes;
  collector.server().route("/endless", endless);
  auto outcome = post(collector.url("/endless"));
  // The 200 status makes the outcome a success even though the body was dropped.
  EXPECT_EQ(outcome.kind, "success");
  EXPECT_EQ(outcome.response.statusCode(), 200);
  EXPECT_TRUE(outcome.response.body().empty());
}

// The collector's certificate is checked: one the client does not trust fails.
TEST_F(TallyHttpAsyncTaskTest, UntrustedCertificateFails) {
  // The previous options are put back before any check runs, so a failing expectation cannot leave
  // later tests without them.
  auto previous = TallyHttpAsyncTask::setStreamOptions({});
  auto outcome = post(collector.url("/"));
  TallyHttpAsyncTask::setStreamOptions(previous);
  EXPECT_EQ(outcome.kind, "fail");
  // The connection fails before any request is read, so the server records none.
  EXPECT_TRUE(collector.server().requests().empty());
}

TEST_F(TallyHttpAsyncTaskTest, ResponseDescriptionAndStoredFile) {
  TallyHTTPResponse response("abc", 200, {{"content-type", "text/plain"}}, std::nullopt);
  // An absent error prints as (null).
  EXPECT_EQ(response.description(), "status:200 error:(null) body:abc");
  // A 302 counts as success and a 404 as an error.
  EXPECT_TRUE(TallyHTTPResponse("", 302, {}, std::nullopt).isSuccess());
  EXPECT_TRUE(TallyHTTPResponse("", 404, {}, std::nullopt).isError());

  // The file path comes from the timestamp, so filePath with the same time finds it again.
  auto path = response.saveToDisk(1700000000);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, TallyHTTPResponse::filePath(1700000000));
  auto back = TallyHTTPResponse::readFromURL(*path);
  EXPECT_EQ(back.statusCode(), 200);
  EXPECT_EQ(back.body(), "abc");
  EXPECT_EQ(back.headers(), response.headers());
  // Reading a missing file gives an empty response with status 0 and no body.
  auto missing = TallyHTTPResponse::readFromURL(*path + "-missing");
  EXPECT_EQ(missing.statusCode(), 0);
  EXPECT_EQ(missing.body(), "");
}

TEST_F(TallyHttpAsyncTaskTest, QueryAndAddressHelpers) {
  // Pairs are joined with & and = as given, without escaping, so the space stays.
  EXPECT_EQ(TallyHttpAsyncTask::queryDictionaryToString({{"a", "1"}, {"b", "x y"}}), "a=1&b=x y");
  // A name without = maps to an empty value; for c=2=3 only the part between the first and second
  // = is kept.
  EXPECT_EQ(TallyHttpAsyncTask::stringToQueryDictionary("a=1&flag&c=2=3"),
            (std::map<std::string, std::string>{{"a", "1"}, {"flag", ""}, {"c", "2"}}));
  // An empty protocol becomes http, and port 80 is left out of the http address; the https address
  // keeps 8443, and an empty path and query add nothing.
  EXPECT_EQ(TallyHttpAsyncTask::urlWithProtocol("", "h", 80, "p", "q=1"), "http://h/p?q=1");
  EXPECT_EQ(TallyHttpAsyncTask::urlWithProtocol("https", "h", 8443, "", ""), "https://h:8443");
}

}  // namespace
}  // namespace analytics

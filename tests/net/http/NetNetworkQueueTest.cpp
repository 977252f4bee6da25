#include "net/NetNetworkQueue.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Exception.h"
#include "support/net/LoopbackHttpServer.h"
#include "net/http/RequestHarness.h"

using net::NetHTTPRequest;
using net::NetNetworkQueue;
using vxtest::LoopbackHttpServer;
using vxtest::LoopbackResponse;

namespace {

struct QueueRecorder : net::NetNetworkQueueDelegate {
  std::vector<std::string> events;
};

class NetNetworkQueueTest : public vxtest::VexloTest {
 protected:
  LoopbackHttpServer server;
  std::shared_ptr<QueueRecorder> rec = std::make_shared<QueueRecorder>();
  std::shared_ptr<NetNetworkQueue> queue = NetNetworkQueue::queue();

  void SetUp() override {
    queue->setDelegate(rec);
    queue->setRequestDidFinishSelector([](net::NetNetworkQueueDelegate& d, NetHTTPRequest& r) {
      static_cast<QueueRecorder&>(d).events.push_back("finish " + r.url()->path());
    });
    queue->setRequestDidFailSelector([](net::NetNetworkQueueDelegate& d, NetHTTPRequest& r) {
      static_cast<QueueRecorder&>(d).events.push_back("fail " + r.url()->path());
    });
    queue->setQueueDidFinishSelector(
        [](net::NetNetworkQueueDelegate& d, NetNetworkQueue&) { static_cast<QueueRecorder&>(d).events.push_back("done"); });
  }
};

TEST_F(NetNetworkQueueTest, RejectsOtherOperations) {
  auto op = std::make_shared<plat::BlockOperation>([] {});
  try {
    queue->addOperation(op);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.name(), "AttemptToAddInvalidRequest");
    EXPECT_EQ(e.reason(), "Attempted to add an object that was not an NetHTTPRequest to an NetNetworkQueue");
  }
  EXPECT_EQ(queue->requestsCount(), 0);
  EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(NetNetworkQueueTest, BatchReportsEachRequestThenTheEnd) {
  server.route("/a", LoopbackResponse::text("a"));
  server.route("/b", LoopbackResponse::text("b"));
  queue->addOperation(NetHTTPRequest::requestWithURL(server.url("/a")));
  queue->addOperation(NetHTTPRequest::requestWithURL(server.url("/b")));
  EXPECT_FALSE(queue->isNetworkActive());  // suspended until go()
  queue->go();
  EXPECT_TRUE(NetNetworkQueue::networkActivityIndicatorVisible());
  ASSERT_TRUE(loop().runUntil([&] { return rec->events.size() == 3; }, 10));
  loop().runUntil([] { return false; }, 0.05);
  ASSERT_EQ(rec->events.size(), 3u);
  EXPECT_EQ(rec->events[2], "done");
  EXPECT_FALSE(queue->isNetworkActive());
}

// One failure cancels the six others; each reports its failure, and the end
// of the batch is announced once.
TEST_F(NetNetworkQueueTest, OneFailureCancelsTheRestAndEndsTheBatchOnce) {
  LoopbackResponse held = LoopbackResponse::text("late");
  held.hold = true;
  server.route("/held", held);
  queue->addOperation(NetHTTPRequest::requestWithURL("http://127.0.0.1:1/refused"));
  for (int i = 0; i < 6; ++i) queue->addOperation(NetHTTPRequest::requestWithURL(server.url("/held")));
  queue->go();
  ASSERT_TRUE(loop().runUntil([&] { return rec->events.size() >= 8; }, 10));
  loop().runUntil([] { return false; }, 0.2);
  server.releaseHeld();
  ASSERT_EQ(rec->events.size(), 8u);
  EXPECT_EQ(rec->events.front(), "fail /refused");
  EXPECT_EQ(std::count(rec->events.begin(), rec->events.end(), "fail /held"), 6);
  EXPECT_EQ(std::count(rec->events.begin(), rec->events.end(), "done"), 1);
  EXPECT_EQ(queue->requestsCount(), 0);
  EXPECT_FALSE(queue->isNetworkActive());
}

TEST_F(NetNetworkQueueTest, AccurateProgressFromHeadRequests) {
  struct Progress : net::NetProgressIndicator {
    double last = -1;
    void setProgress(double p) override { last = p; }
  };
  auto progress = std::make_shared<Progress>();
  server.route("/big", LoopbackResponse::text(std::string(200000, 'b')));
  queue->setShowAccurateProgress(true);
  queue->setDownloadProgressDelegate(progress);
  queue->addOperation(NetHTTPRequest::requestWithURL(server.url("/big")));
  queue->go();
  ASSERT_TRUE(loop().runUntil([&] { return !rec->events.empty() && rec->events.back() == "done"; }, 10));
  loop().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(server.requests().front().method, "HEAD");
  EXPECT_EQ(queue->downloadProgressTotalBytes(), 200000u);
  EXPECT_DOUBLE_EQ(progress->last, 1.0);
}

}  // namespace

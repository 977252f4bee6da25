// The operation queue's batch totals over real transfers from a loopback
// server, and the order of its batch messages.

#include <gtest/gtest.h>

#include <mutex>

#include "share/httpop/HTHTTPDataBody.h"
#include "share/httpop/HTHTTPOperation.h"
#include "share/httpop/HTHTTPOperationQueue.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

namespace {

using httpop::HTHTTPOperation;
using httpop::HTHTTPOperationQueue;
using vxtest::LoopbackHttpServer;
using vxtest::LoopbackResponse;

// Records each delegate message by name, and the six batch totals at each progress report, so the
// tests can check message order and the progress ratio afterwards.
class BatchRecorder : public httpop::HTHTTPOperationQueueDelegate {
 public:
  // One progress snapshot; the fields are in the order httpOperationQueueDidMakeProgress fills
  // them.
  struct Figures {
    int64_t uploaded, expectedUpload, downloaded, expectedDownload;
    float uploadProgress, downloadProgress;
  };
  // Returns a copy made under the lock, so the caller reads a fixed snapshot even if messages are
  // still arriving.
  std::vector<std::string> messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  std::vector<Figures> figures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return figures_;
  }
  void httpOperationQueueWillStart(HTHTTPOperationQueue&) override { add("willStart"); }
  void httpOperationQueueDidStart(HTHTTPOperationQueue&) override { add("didStart"); }
  void httpOperationQueueWillFinish(HTHTTPOperationQueue&) override { add("willFinish"); }
  // The finish date must already be set by the time didFinish is delivered.
  void httpOperationQueueDidFinish(HTHTTPOperationQueue& q) override {
    EXPECT_TRUE(q.finishDate());
    add("didFinish");
  }
  void httpOperationQueueDidMakeProgress(HTHTTPOperationQueue& q) override {
    std::lock_guard<std::mutex> lock(mutex_);
    figures_.push_back({q.bytesUploaded(), q.expectedUploadBytes(), q.bytesDownloaded(), q.expectedDownloadBytes(),
                        q.uploadProgress(), q.downloadProgress()});
  }

 private:
  void add(const char* m) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(m);
  }
  // Mutable so the const accessors can lock it; it guards both lists.
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  std::vector<Figures> figures_;
};

class HTHTTPOperationQueueTest : public vxtest::VexloTest {
 protected:
  LoopbackHttpServer server;
  // Each test gets its own queue and recorder, joined in SetUp before any operation is added.
  std::shared_ptr<HTHTTPOperationQueue> queue = HTHTTPOperationQueue::create();
  std::shared_ptr<BatchRecorder> recorder = std::make_shared<BatchRecorder>();
  void SetUp() override { queue->setDelegate(recorder); }
  // Waits for the operations, then drains progress, so the totals and the recorded figures are
  // final before the test reads them.
  void finishBatch() {
    queue->waitUntilAllOperationsAreFinished();
    queue->drainProgress();
  }
};

TEST_F(HTHTTPOperationQueueTest, TotalsCoverTheWholeBatchIncludingAFailedOperation) {
  // The default of 4 is at least the three operations added below.
  EXPECT_EQ(queue->maxConcurrentOperationCount(), 4);
  server.route("/sized", LoopbackResponse::text(std::string(1000, 's')));
  LoopbackResponse chunked = LoopbackResponse::text(std::string(500, 'c'));
  chunked.framing = LoopbackResponse::Framing::Chunked;
  server.route("/chunked", chunked);
  // Declares 800 bytes but closes after 300, so this operation fails with only part of its body.
  LoopbackResponse broken = LoopbackResponse::text(std::string(800, 'b'));
  broken.closeAfterBodyBytes = 300;
  broken.stallAfterHead = 0.05;  // the head surely arrives before the cut
  server.route("/broken", broken);

  auto sized = HTHTTPOperation::withURLString(server.url("/sized"));
  sized->setRequestBody(httpop::HTHTTPDataBody::withData(std::string(100, 'u')));
  auto unknown = HTHTTPOperation::withURLString(server.url("/chunked"));
  unknown->setRequestBody(httpop::HTHTTPDataBody::withData(std::string(300, 'u')));
  auto failing = HTHTTPOperation::withURLString(server.url("/broken"));
  // Suspending while adding puts all three in one batch, rather than letting the first one start a
  // batch alone.
  queue->setSuspended(true);
  for (auto& op : {sized, unknown, failing}) queue->addOperation(op);
  queue->setSuspended(false);
  finishBatch();

  EXPECT_TRUE(failing->error());
  EXPECT_FALSE(sized->error());
  // The chunked reply has no length, so it counts in the bytes but not in
  // what was expected; the failed one keeps what it received.
  EXPECT_EQ(queue->expectedUploadBytes(), 400);
  // Upload totals are the 100 and 300 request bytes, all of them sent, so upload progress is
  // exactly 1.
  EXPECT_EQ(queue->bytesUploaded(), 400);
  EXPECT_FLOAT_EQ(queue->uploadProgress(), 1.0f);
  // 1800 is the 1000 from /sized plus the 800 declared by /broken; the chunked 500 adds nothing to
  // the expected total.
  EXPECT_EQ(queue->expectedDownloadBytes(), 1800);
  const int64_t received = 1000 + 500 + failing->bytesDownloaded();
  EXPECT_EQ(queue->bytesDownloaded(), received);
  // Progress is bytes over expected bytes. If /broken delivered all 300 bytes before the cut,
  // received is 1800 and the ratio is 1.0 even though one operation failed.
  EXPECT_FLOAT_EQ(queue->downloadProgress(), float(received) / 1800.0f);
  // Every recorded snapshot keeps the same ratio rule; a zero expected total is skipped because
  // the ratio has no value there.
  for (const auto& f : recorder->figures()) {
    if (f.expectedUpload) {
      EXPECT_FLOAT_EQ(f.uploadProgress, float(f.uploaded) / float(f.expectedUpload));
    }
    if (f.expectedDownload) {
      EXPECT_FLOAT_EQ(f.downloadProgress, float(f.downloaded) / float(f.expectedDownload));
    }
  }
  // One batch yields exactly these four messages, in this order.
  EXPECT_EQ(recorder->messages(), (std::vector<std::string>{"willStart", "didStart", "willFinish", "didFinish"}));
  ASSERT_TRUE(queue->startDate() && queue->finishDate());
  EXPECT_GE(queue->elapsedSeconds(), 0.0);
}

TEST_F(HTHTTPOperationQueueTest, ACancelledOperationLeavesTheBytesButNotTheExpectedSizes) {
  LoopbackResponse trickle = LoopbackResponse::text(std::string(4000, 't'));
  trickle.trickleBytes = 500;
  trickle.trickleInterval = 0.05;
  server.route("/slow", trickle);
  server.route("/fast", LoopbackResponse::text(std::string(200, 'f')));
  auto slow = HTHTTPOperation::withURLString(server.url("/slow"));
  slow->setRequestBody(httpop::HTHTTPDataBody::withData(std::string(50, 'u')));
  auto fast = HTHTTPOperation::withURLString(server.url("/fast"));
  std::atomic<bool> cancelled{false};
  // exchange lets only the first data callback cancel, however many callbacks arrive before the
  // cancel takes effect.
  slow->setDidReceiveDataBlock([&](HTHTTPOperation& op) {
    if (!cancelled.exchange(true)) op.cancel();
  });
  queue->addOperation(slow);
  queue->addOperation(fast);
  finishBatch();
  ASSERT_TRUE(slow->isCancelled());
  // Only /fast's 200 bytes count, and none of slow's bytes, uploaded or downloaded. Slow's
  // expected sizes stay in the totals: 50 up, and 4000 + 200 = 4200 down.
  EXPECT_EQ(queue->bytesDownloaded(), 200);
  EXPECT_EQ(queue->bytesUploaded(), 0);
  EXPECT_EQ(queue->expectedUploadBytes(), 50);
  EXPECT_EQ(queue->expectedDownloadBytes(), 4200);
}

TEST_F(HTHTTPOperationQueueTest, ANewBatchStartsFromZeroAndPlainOperationsTakeNoPart) {
  server.route("/a", LoopbackResponse::text("aaaa"));
  queue->addOperation(HTHTTPOperation::withURLString(server.url("/a")));
  finishBatch();
  EXPECT_EQ(queue->bytesDownloaded(), 4);
  auto firstStart = queue->startDate();

  // Moves the test clock 5 seconds, so the second batch's start date can be told apart from the
  // first.
  loop().advance(5);
  std::atomic<bool> ran{false};
  // A plain block operation carries no HTTP bytes, yet it still forms a batch of its own.
  queue->addOperation(std::make_shared<plat::BlockOperation>([&] { ran = true; }));
  finishBatch();
  EXPECT_TRUE(ran.load());
  // The counters reset when the new batch starts, so the 4 bytes from the first batch are gone.
  EXPECT_EQ(queue->bytesDownloaded(), 0);
  EXPECT_EQ(queue->expectedDownloadBytes(), 0);
  EXPECT_EQ(*queue->startDate(), *firstStart + 5);
  // Two batches of four messages each.
  EXPECT_EQ(recorder->messages().size(), 8u);
}

TEST_F(HTHTTPOperationQueueTest, BlocksRunForEachBatchMessage) {
  server.route("/a", LoopbackResponse::text("aaaa"));
  std::mutex m;
  std::vector<std::string> seen;
  auto note = [&](const char* what) {
    // Each block records its own name; what is captured by value so that it outlives the call to
    // note.
    return [&, what](HTHTTPOperationQueue&) {
      std::lock_guard<std::mutex> lock(m);
      seen.push_back(what);
    };
  };
  // Blocks go to the main loop, so they run only while the test turns it below, after finishBatch
  // has returned.
  queue->setPerformsBlocksOnMainQueue(true);
  queue->setBlock(HTHTTPOperationQueue::BatchEvent::WillStart, note("willStart"));
  queue->setBlock(HTHTTPOperationQueue::BatchEvent::DidDownload, note("download"));
  queue->setBlock(HTHTTPOperationQueue::BatchEvent::DidFinish, note("didFinish"));
  queue->addOperation(HTHTTPOperation::withURLString(server.url("/a")));
  finishBatch();
  // Turns the main loop until the last block, didFinish, has run.
  ASSERT_TRUE(loop().runUntil([&] {
    std::lock_guard<std::mutex> lock(m);
    return !seen.empty() && seen.back() == "didFinish";
  }));
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(seen.front(), "willStart");
  // Download blocks may run more than once, so only their presence is checked.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "download"), seen.end());
}

}  // namespace

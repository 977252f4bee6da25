// A cancel on the main thread while the request's worker waits: for name
// resolution or for the next bandwidth window. The worker must not hold the
// request's lock while it waits, or the cancel waits with it.
#include <gtest/gtest.h>

#include <netdb.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/NetBandwidthThrottle.h"
#include "net/NetHTTPRequest.h"
#include "platform/core/Semaphore.h"
#include "support/net/LoopbackHttpServer.h"
#include "net/http/RequestHarness.h"

using net::NetHTTPRequest;
using nettest::Recorder;
using vxtest::LoopbackHttpServer;
using vxtest::LoopbackResponse;

namespace {

using namespace std::chrono_literals;

class NetHTTPRequestCancelTest : public vxtest::VexloTest {
 protected:
  void SetUp() override { net::NetBandwidthThrottle::reset(); }
  void TearDown() override {
    // The worker ends by itself once its wait is over.
    if (req) {
      EXPECT_TRUE(loop().runUntil([&] { return workerDone(); }, 10));
    }
    net::NetBandwidthThrottle::reset();
  }
  bool workerDone() const { return static_cast<const plat::Operation&>(*req).isFinished(); }

  LoopbackHttpServer server;
  std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
  std::shared_ptr<NetHTTPRequest> req;
};

TEST_F(NetHTTPRequestCancelTest, CancelWhileTheNameIsResolvedReturnsAtOnce) {
  server.route("/", LoopbackResponse::text("never asked for"));
  plat::Semaphore resolving(0), answer(0);
  req = nettest::makeRequest(server.url("/", "localhost"), rec);
  req->setHostResolver([&](const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
    resolving.signal();
    answer.wait();
    return getaddrinfo(host, service, hints, result);
  });
  req->startAsynchronous();
  ASSERT_TRUE(resolving.wait(10));

  // The cancel comes back while the resolver still holds the worker.
  std::atomic<bool> returned{false};
  std::thread canceller([&] {
    req->cancel();
    returned = true;
  });
  for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(returned) << "cancel waited for name resolution";
  answer.signal();
  canceller.join();

  ASSERT_TRUE(loop().runUntil([&] { return rec->done() && workerDone(); }, 10));
  EXPECT_EQ(rec->code(), 4);
  EXPECT_EQ(rec->failed, 1);
  EXPECT_EQ(server.requestCount(), 0u);  // resolved too late to connect
}

TEST_F(NetHTTPRequestCancelTest, CancelDuringABandwidthWaitReturnsAtOnce) {
  // At 1,000 B/s a 50 KB body takes most of a minute; each second's
  // allowance is read at the start of the second, the rest of it is a wait.
  net::NetBandwidthThrottle::setMaxBandwidthPerSecond(1000);
  server.route("/big", LoopbackResponse::text(std::string(50000, 'b')));
  req = nettest::makeRequest(server.url("/big"), rec);
  req->startAsynchronous();
  ASSERT_TRUE(loop().runUntil([&] { return req->totalBytesRead() > 0; }, 10));
  std::this_thread::sleep_for(300ms);  // well inside the first window's wait

  auto start = std::chrono::steady_clock::now();
  req->cancel();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 100ms);
  EXPECT_EQ(rec->code(), 4);
}

}  // namespace

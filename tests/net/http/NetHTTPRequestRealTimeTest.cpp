#include <gtest/gtest.h>

#include "net/NetHTTPRequest.h"
#include "net/http/RequestHarness.h"
#include "support/net/LoopbackHttpServer.h"

namespace {

using vxtest::LoopbackResponse;

// Headless scripts jump the main loop's virtual clock forward while bytes
// arrive in real time: a request must not time out because the loop's time
// jumped, only because the network really went quiet.
TEST(NetHTTPRequestRealTime, VirtualTimeJumpsDoNotTimeOutARequest) {
  vxtest::TestEnvironment env;
  vxtest::LoopbackHttpServer server;
  auto slow = LoopbackResponse::text("done");
  slow.delayBeforeHead = 1;
  server.route("/slow", slow);
  auto rec = std::make_shared<nettest::Recorder>();
  auto req = nettest::makeRequest(server.url("/slow"), rec);
  req->setTimeOutSeconds(5);
  req->startAsynchronous();
  ASSERT_TRUE(env.loop().runUntil([&] { return server.requestCount() > 0; }, 10));
  env.loop().advance(120);  // a script's "wait 120" while the request waits for its answer
  ASSERT_TRUE(env.loop().runUntil([&] { return rec->done(); }, 20));
  EXPECT_EQ(rec->code(), 0);
  EXPECT_EQ(req->responseString(), "done");
}

}  // namespace

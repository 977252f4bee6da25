#pragma once
// Shared pieces of the request tests: a recording delegate and a helper
// that runs one request to its end on the test's main loop.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "net/NetHTTPRequest.h"
#include "platform/core/RunLoop.h"
#include "support/TestEnvironment.h"

namespace nettest {

struct Recorder : net::NetHTTPRequestDelegate {
  int finished = 0, failed = 0;
  bool offMain = false;
  std::optional<plat::Error> error;
  std::vector<net::NetResponseHead> heads;
  // Credentials handed out when asked (empty: not answering).
  std::string answerUser, answerPassword;
  int asked = 0;

  void requestFinished(net::NetHTTPRequest&) override {
    ++finished;
    offMain |= !plat::RunLoop::main().isCurrentThread();
  }
  void requestFailed(net::NetHTTPRequest& r) override {
    ++failed;
    error = r.error();
    offMain |= !plat::RunLoop::main().isCurrentThread();
  }
  bool authenticationNeededForRequest(net::NetHTTPRequest& r) override {
    ++asked;
    if (answerUser.empty()) return false;
    r.setUsername(answerUser);
    r.setPassword(answerPassword);
    r.retryUsingSuppliedCredentials();
    return true;
  }
  bool done() const { return finished + failed > 0; }
  long code() const { return error ? error->code() : 0; }
};

inline std::shared_ptr<net::NetHTTPRequest> makeRequest(const std::string& url, const std::shared_ptr<Recorder>& r) {
  auto req = net::NetHTTPRequest::requestWithURL(url);
  req->setDelegate(r);
  req->setDidHeadSelector([](net::NetHTTPRequestDelegate& d, net::NetHTTPRequest&, const net::NetResponseHead& h) {
    static_cast<Recorder&>(d).heads.push_back(h);
  });
  return req;
}

// Starts the request on the shared queue and runs the main loop until its
// callback arrived, then a little longer so a second call would show.
inline void runToEnd(plat::RunLoop& loop, net::NetHTTPRequest& req, const Recorder& r, double seconds = 20) {
  req.startAsynchronous();
  ASSERT_TRUE(loop.runUntil([&] { return r.done(); }, seconds));
  loop.runUntil([] { return false; }, 0.05);
}

}  // namespace nettest

/*
 * Runs headless script sessions against a loopback HTTP server that trickles a PNG slowly. It
 * checks that a screenshot taken after `settle` is byte-identical across runs, that network
 * activity returns to zero, and that `settle` reports an error once its real-time limit passes.
 * PictureLoader collects the response bytes and shows the decoded image in an ImageView, and
 * session() wires a loader, a connection and a ScriptRunner together.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "UiFixture.h"
#include "platform/core/NetworkActivity.h"
#include "platform/gfx/Image.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScriptRunner.h"
#include "support/net/LoopbackHttpServer.h"

using namespace plat;

namespace {

using ScriptNetworkTest = vxtest::UiTest;

// A file that cannot be opened gives an empty string, which the size assertion in the test
// catches.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Loads a picture over the network into an image view, as the store's
// screens do: the bytes arrive in real time, the view updates on the loop.
struct PictureLoader : UrlConnectionDelegate {
  // Must be set before loading finishes, because didFinishLoading dereferences it.
  std::shared_ptr<ImageView> view;
  std::string bytes;
  std::string status = "loading";
  void didReceiveData(UrlConnection&, const std::string& d) override { bytes += d; }
  // An undecodable body sets the status and leaves the view unchanged.
  void didFinishLoading(UrlConnection&) override {
    auto image = Image::decode(bytes);
    status = image ? "shown" : "undecodable";
    if (image) view->setImage(*image);
  }
  // The status carries the error code, so a timeout shows as "failed" with its number.
  void didFailWithError(UrlConnection&, const Error& e) override { status = "failed " + std::to_string(e.code()); }
};

// One headless session: a long wait while the picture trickles in, then a
// settle and a screenshot. Returns the screenshot's bytes.
std::string session(vxtest::UiTest& t, std::shared_ptr<Window>& window, const std::string& url,
                    const std::string& script, std::string* status) {
  window->setBackgroundColor(Color::white());
  auto loader = std::make_shared<PictureLoader>();
  loader->view = std::make_shared<ImageView>(Rect(60, 100, 200, 200));
  window->addSubview(loader->view);
  UrlRequest request(*Url::parse(url));
  request.timeoutInterval = 5;
  UrlConnection::create(request, loader)->start();
  vxtest::TempDir out;
  ScriptRunner runner(out.path());
  auto err = runner.runText(script);
  *status = loader->status;
  // Both sessions share the fixture's window, so the view is removed to give the second run the
  // same starting screen.
  loader->view->removeFromSuperview();
  (void)t;
  // A runner error comes back as text so the size assertion prints it.
  if (!err.ok()) return "error: " + err.error().localizedDescription();
  return readFile(out.path() + "/loaded.png");
}

TEST_F(ScriptNetworkTest, DownloadThenScreenshotIsTheSameOnEveryRun) {
  vxtest::LoopbackHttpServer server;
  auto response = vxtest::LoopbackResponse::text("");
  response.body = readFile(vxtest::testDataPath("coffee.png"));
  response.headers = {{"Content-Type", "image/png"}};
  // Worked number: an 8000-byte body gives chunks of 1001 bytes, so at most 8 chunks 0.05 s apart,
  // about 0.4 s of real time.
  response.trickleBytes = response.body.size() / 8 + 1;
  response.trickleInterval = 0.05;
  server.route("/coffee.png", response);

  // "wait 120" jumps the virtual clock far past the time-out; the download
  // still completes, and "settle" waits for it in real time.
  const std::string script = "wait 120\nsettle 20\nscreenshot loaded\n";
  std::string status1, status2;
  std::string first = session(*this, window, server.url("/coffee.png"), script, &status1);
  std::string second = session(*this, window, server.url("/coffee.png"), script, &status2);
  EXPECT_EQ(status1, "shown");
  EXPECT_EQ(status2, "shown");
  ASSERT_GT(first.size(), 1000u) << first;
  EXPECT_EQ(first, second);
  // The activity counter must be back at zero once both loads are done.
  EXPECT_EQ(NetworkActivity::shared().count(), 0);
}

TEST_F(ScriptNetworkTest, SettleGivesUpAfterItsRealTimeLimit) {
  vxtest::LoopbackHttpServer server;
  auto held = vxtest::LoopbackResponse::text("late");
  // A held response sends nothing until releaseHeld, so `settle 0.3` must run out of time.
  held.hold = true;
  server.route("/held", held);
  auto loader = std::make_shared<PictureLoader>();
  loader->view = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
  auto connection = UrlConnection::create(UrlRequest(*Url::parse(server.url("/held"))), loader);
  connection->start();
  ScriptRunner runner(env.root() + "/shots");
  auto err = runner.runText("settle 0.3\n");
  ASSERT_FALSE(err.ok());
  EXPECT_NE(err.error().localizedDescription().find("time limit"), std::string::npos);
  // After cancelling and releasing, settle succeeds, and the cancelled connection never moves the
  // status past "loading".
  connection->cancel();
  server.releaseHeld();
  EXPECT_TRUE(ScriptRunner::settle(10));
  EXPECT_EQ(loader->status, "loading");
  // A negative or missing limit is rejected at parse time.
  EXPECT_FALSE(ScriptRunner::parse("settle -1\n"));
  EXPECT_FALSE(ScriptRunner::parse("settle\n"));
}

}  // namespace

#pragma once
// A stage for the store tests: a private data root on a virtual-clock main
// loop, a navigation stack whose root is a recording home screen, and a
// loopback content server serving a generated content tree. The server's
// answers can be changed per test (status, Last-Modified, framing, bodies).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/VXAppDelegateServices.h"
#include "kit/VXViewController.h"
#include "platform/ui/NavigationController.h"
#include "store/VXStoreHomeScreen.h"
#include "storegen/ContentTree.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"

namespace storetest {

class RecordingHome : public kit::VXViewController, public store::VXStoreHomeScreen {
 public:
  void showStoreNewMark(bool show) override { marks.push_back(show); }
  bool isReviewingApp() const override { return reviewing; }
  void entryStoreReview() override { ++reviewEntries; }
  void parseStoreXmlFinished(const std::optional<std::string>& message) override {
    reports.push_back(message.value_or("<nil>"));
  }
  std::vector<bool> marks;
  std::vector<std::string> reports;
  bool reviewing = false;
  int reviewEntries = 0;
};

class StoreStage : public kit::VXAppDelegateServices {
 public:
  StoreStage();
  ~StoreStage() override;

  void playMusic() override {}
  void pauseMusic() override {}
  plat::NavigationController* navigationController() const override { return nav.get(); }

  std::string baseUrl() const { return server.url(""); }
  // Answers for a path in place of the tree's file.
  void answer(const std::string& path, vxtest::LoopbackResponse response);
  // The Last-Modified header of tree files (empty: none).
  void setLastModified(std::string value) { lastModified_ = std::move(value); }
  void setFraming(vxtest::LoopbackResponse::Framing framing) { framing_ = framing; }
  // Requests the server has seen for `path`.
  size_t requestsFor(const std::string& path) const;

  // Runs the loop until `pred` holds (real-time bound).
  bool runUntil(const std::function<bool()>& pred, double seconds = 20);
  // Runs a little longer so late calls show.
  void drain();

  vxtest::TestEnvironment env;
  vxtest::TempDir content;
  std::shared_ptr<RecordingHome> home;
  std::shared_ptr<plat::NavigationController> nav;
  vxtest::LoopbackHttpServer server;

 private:
  vxtest::LoopbackResponse serve(const vxtest::LoopbackRequest& request);
  kit::VXAppDelegateServices* previous_ = nullptr;
  std::string lastModified_ = "Sat, 12 Dec 2026 10:00:00 GMT";
  vxtest::LoopbackResponse::Framing framing_ = vxtest::LoopbackResponse::Framing::Length;
  std::map<std::string, vxtest::LoopbackResponse> answers_;
  mutable std::mutex mutex_;
};

}  // namespace storetest

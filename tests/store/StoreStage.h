#pragma once
// A stage for the store tests: a private data root on a virtual-clock main
// loop, a navigation stack whose root is a recording home screen, and a
// loopback content server serving a generated content tree, whose answers
// can be changed per test (status, Last-Modified, framing, bodies). The
// shared reachability answers from the stage: the network is up unless a
// test takes it away.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/VXAppDelegateServices.h"
#include "kit/VXViewController.h"
#include "platform/core/Semaphore.h"
#include "platform/net/ReachabilitySource.h"
#include "platform/ui/NavigationController.h"
#include "store/VXStoreHomeScreen.h"
#include "store/catalog/VXArchiveUnpack.h"
#include "storegen/ContentTree.h"
#include "support/ScreenRouterStandIn.h"
#include "support/TestEnvironment.h"
#include "support/net/StoreContentServer.h"

namespace net {
class Reachability;
}
namespace store {
class StoreCatalogueScreens;
}

namespace storetest {

// Every file and folder below `folder`, by relative path, with the file's
// bytes ("<folder>" for a folder): what a refused download must leave as it was.
std::map<std::string, std::string> filesBelow(const std::string& folder);

// For its life, every write through plat::writeFully into a file whose path
// starts with `pathStart` fails with `error` (ENOSPC: a full disk), as the
// file system would say it; other files are written as ever.
class FailingWrites {
 public:
  FailingWrites(std::string pathStart, int error);
  ~FailingWrites();
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;
};

// A job to put ahead of a download's unpack: it holds the store's unpack
// queue until released, whatever way the test ends.
struct UnpackGate {
  std::shared_ptr<plat::Semaphore> semaphore = std::make_shared<plat::Semaphore>(0);
  bool open = false;
  std::function<void()> job() const {
    return [semaphore = semaphore] { semaphore->wait(); };
  }
  void release() {
    if (!open) semaphore->signal();
    open = true;
  }
  ~UnpackGate() { release(); }
};

// For its life, holds the unpack queue at one step of putting an unpacked
// folder in place until released: the last look at the folder before the
// swap, or (`atTheSwap`) the swap itself. `reached` tells when it holds.
class StepGate {
 public:
  explicit StepGate(bool atTheSwap);
  ~StepGate();
  StepGate(const StepGate&) = delete;
  StepGate& operator=(const StepGate&) = delete;
  static bool reached();
  void release() { held_.release(); }

 private:
  UnpackGate held_;
  store::VXSwapStepHook previous_ = nullptr;
};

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

  std::string baseUrl() const { return content.baseUrl(); }
  void answer(const std::string& path, vxtest::LoopbackResponse response) { content.answer(path, std::move(response)); }
  void setLastModified(std::string value) { content.setLastModified(std::move(value)); }
  void setFraming(vxtest::LoopbackResponse::Framing framing) { content.setFraming(framing); }
  size_t requestsFor(const std::string& path) const { return content.requestsFor(path); }

  // Whether this machine has a network, as the shared reachability says.
  void setNetworkUp(bool up);

  // Runs the loop until `pred` holds (real-time bound).
  bool runUntil(const std::function<bool()>& pred, double seconds = 20);
  // Runs a little longer so late calls show.
  void drain();

  vxtest::TestEnvironment env;
  vxtest::ScreenRouterStandIn router;
  vxtest::StoreContentServer content;
  vxtest::LoopbackHttpServer& server = content.server;
  std::shared_ptr<RecordingHome> home;
  std::shared_ptr<plat::NavigationController> nav;

 private:
  kit::VXAppDelegateServices* previous_ = nullptr;
  std::shared_ptr<store::StoreCatalogueScreens> previousScreens_;
  std::shared_ptr<plat::ManualReachabilitySource> reachability_ = std::make_shared<plat::ManualReachabilitySource>();
  std::shared_ptr<net::Reachability> previousReachability_;
};

}  // namespace storetest

#include "store/StoreStage.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <mutex>

#include "net/Reachability.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileWrite.h"
#include "store/VXStoreCatalogueScreens.h"
#include "store/catalog/VXStoreInstance.h"

namespace storetest {

std::map<std::string, std::string> filesBelow(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(folder))
    files[fs::relative(item.path(), folder).string()] =
        item.is_regular_file() ? plat::readFile(item.path().string()).value_or("<unreadable>") : "<folder>";
  return files;
}

namespace {

// What the StepGate alive holds: the queue thread reads it in the hook.
struct StepHold {
  std::mutex mutex;
  bool atTheSwap = false;
  std::function<void()> wait;
  std::atomic<bool> reached{false};
};
StepHold& stepHold() {
  static StepHold hold;
  return hold;
}

int holdAtStep(store::VXSwapStep step) {
  StepHold& hold = stepHold();
  std::function<void()> wait;
  {
    std::lock_guard<std::mutex> lock(hold.mutex);
    if (hold.reached || !hold.wait || (step != store::VXSwapStep::Check) != hold.atTheSwap) return 0;
    hold.reached = true;
    wait = hold.wait;
  }
  wait();
  return 0;
}

}  // namespace

StepGate::StepGate(bool atTheSwap) {
  {
    std::lock_guard<std::mutex> lock(stepHold().mutex);
    stepHold().atTheSwap = atTheSwap;
    stepHold().reached = false;
    stepHold().wait = held_.job();
  }
  previous_ = store::setSwapStepHook(&holdAtStep);
}

StepGate::~StepGate() {
  held_.release();
  store::setSwapStepHook(previous_);
  std::lock_guard<std::mutex> lock(stepHold().mutex);
  stepHold().wait = nullptr;
}

bool StepGate::reached() { return stepHold().reached; }

namespace {

// What FailingWrites fails; the write function is a plain function, so
// it reads it from here, on whatever thread writes.
struct WriteFailure {
  std::mutex mutex;
  std::string pathStart;
  int error = 0;
};
WriteFailure& writeFailure() {
  static WriteFailure failure;
  return failure;
}

ssize_t failingWrite(int fd, const void* data, size_t size) {
  std::error_code ec;
  const std::string path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
  auto& failure = writeFailure();
  std::lock_guard<std::mutex> lock(failure.mutex);
  if (!ec && path.rfind(failure.pathStart, 0) == 0) {
    errno = failure.error;
    return -1;
  }
  return ::write(fd, data, size);
}

}  // namespace

FailingWrites::FailingWrites(std::string pathStart, int error) {
  {
    auto& failure = writeFailure();
    std::lock_guard<std::mutex> lock(failure.mutex);
    // As /proc names the file: the folders without links.
    const std::filesystem::path start(pathStart);
    failure.pathStart =
        std::filesystem::weakly_canonical(start.parent_path()).string() + "/" + start.filename().string();
    failure.error = error;
  }
  plat::setFileWriteFunction(&failingWrite);
}

FailingWrites::~FailingWrites() { plat::setFileWriteFunction(nullptr); }

StoreStage::StoreStage() {
  home = std::make_shared<RecordingHome>();
  nav = std::make_shared<plat::NavigationController>(home);
  previous_ = kit::VXAppDelegateServices::shared();
  kit::VXAppDelegateServices::setShared(this);
  previousScreens_ = store::VXStoreInstance::setScreens(std::make_shared<store::VXStoreCatalogueScreens>());
  setNetworkUp(true);
  previousReachability_ = net::Reachability::setSharedReachability(std::make_shared<net::Reachability>(reachability_));
}

StoreStage::~StoreStage() {
  server.stop();
  store::VXStoreInstance::setScreens(previousScreens_);
  kit::VXAppDelegateServices::setShared(previous_);
  net::Reachability::setSharedReachability(previousReachability_);
}

void StoreStage::setNetworkUp(bool up) { reachability_->setDefaultFlags(up ? uint32_t(plat::kReachabilityReachable) : 0u); }

bool StoreStage::runUntil(const std::function<bool()>& pred, double seconds) {
  return env.loop().runUntil(pred, seconds);
}

void StoreStage::drain() { env.loop().runUntil([] { return false; }, 0.05); }

}  // namespace storetest

#include "store/StoreStage.h"

namespace storetest {

StoreStage::StoreStage() : server([this](const vxtest::LoopbackRequest& r) { return serve(r); }) {
  home = std::make_shared<RecordingHome>();
  nav = std::make_shared<plat::NavigationController>(home);
  previous_ = kit::VXAppDelegateServices::shared();
  kit::VXAppDelegateServices::setShared(this);
  auto error = storegen::writeContentTree(content.path(), baseUrl());
  EXPECT_FALSE(error) << *error;
}

StoreStage::~StoreStage() {
  server.stop();
  kit::VXAppDelegateServices::setShared(previous_);
}

void StoreStage::answer(const std::string& path, vxtest::LoopbackResponse response) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[path] = std::move(response);
}

size_t StoreStage::requestsFor(const std::string& path) const {
  size_t n = 0;
  for (const auto& r : server.requests()) n += r.path() == path;
  return n;
}

vxtest::LoopbackResponse StoreStage::serve(const vxtest::LoopbackRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = answers_.find(request.path()); it != answers_.end()) return it->second;
  auto bytes = storegen::readTreeFile(content.path(), request.path());
  if (!bytes) return vxtest::LoopbackResponse::text("not found", 404);
  vxtest::LoopbackResponse response;
  response.body = *bytes;
  response.framing = framing_;
  if (!lastModified_.empty()) response.headers.push_back({"Last-Modified", lastModified_});
  return response;
}

bool StoreStage::runUntil(const std::function<bool()>& pred, double seconds) {
  return env.loop().runUntil(pred, seconds);
}

void StoreStage::drain() { env.loop().runUntil([] { return false; }, 0.05); }

}  // namespace storetest

/*
 * Serves a temporary folder's content tree through the loopback server's fallback; the settings a
 * test changes are read by the server's connection threads, hence mutex_.
 */
#include "support/net/StoreContentServer.h"

#include <gtest/gtest.h>

#include "storegen/ContentTree.h"

namespace vxtest {

StoreContentServer::StoreContentServer() : server([this](const LoopbackRequest& r) { return serve(r); }) {
  // Written after the server exists, since the tree's addresses are built from its base URL.
  auto error = storegen::writeContentTree(content.path(), baseUrl());
  // A write error fails the test without throwing.
  EXPECT_FALSE(error) << *error;
}

// Stopped here because the members the handler uses are declared after server and are destroyed
// before it.
StoreContentServer::~StoreContentServer() { server.stop(); }

void StoreContentServer::answer(const std::string& path, LoopbackResponse response) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[path] = std::move(response);
}

void StoreContentServer::setLastModified(std::string value) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastModified_ = std::move(value);
}

void StoreContentServer::setFraming(LoopbackResponse::Framing framing) {
  std::lock_guard<std::mutex> lock(mutex_);
  framing_ = framing;
}

// Matches on path alone, so requests that differ only in their query all count.
size_t StoreContentServer::requestsFor(const std::string& path) const {
  size_t n = 0;
  for (const auto& r : server.requests()) n += r.path() == path;
  return n;
}

LoopbackResponse StoreContentServer::serve(const LoopbackRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An override is returned as set; the framing and Last-Modified settings apply only to tree
  // files.
  if (auto it = answers_.find(request.path()); it != answers_.end()) return it->second;
  auto bytes = storegen::readTreeFile(content.path(), request.path());
  if (!bytes) return LoopbackResponse::text("not found", 404);
  LoopbackResponse response;
  response.body = *bytes;
  response.framing = framing_;
  if (!lastModified_.empty()) response.headers.push_back({"Last-Modified", lastModified_});
  return response;
}

}  // namespace vxtest

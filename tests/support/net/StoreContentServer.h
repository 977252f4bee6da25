#pragma once
// The store's content server for tests: a loopback HTTP server on 127.0.0.1
// serving a generated content tree (catalogue and pack archives, pictures)
// from a private folder. Answers can be changed per path (status, framing,
// bodies) and the Last-Modified header of tree files set. Stops with the
// object.

#include <map>
#include <mutex>
#include <string>

#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"

namespace vxtest {

class StoreContentServer {
 public:
  StoreContentServer();
  ~StoreContentServer();

  // "http://127.0.0.1:<port>"; the tree's addresses start with it.
  std::string baseUrl() const { return server.url(""); }
  // Answers for a path in place of the tree's file.
  void answer(const std::string& path, LoopbackResponse response);
  // The Last-Modified header of tree files (empty: none).
  void setLastModified(std::string value);
  void setFraming(LoopbackResponse::Framing framing);
  // Requests seen for `path`.
  size_t requestsFor(const std::string& path) const;

  TempDir content;
  LoopbackHttpServer server;

 private:
  LoopbackResponse serve(const LoopbackRequest& request);
  std::string lastModified_ = "Sat, 12 Dec 2026 10:00:00 GMT";
  LoopbackResponse::Framing framing_ = LoopbackResponse::Framing::Length;
  std::map<std::string, LoopbackResponse> answers_;
  mutable std::mutex mutex_;
};

}  // namespace vxtest

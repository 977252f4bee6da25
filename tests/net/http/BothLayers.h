#pragma once
// One load through either HTTP layer, the same way: the connection (under
// the share clients and analytics) or the request library (under the
// store), each on the test's main loop, with what the test gives it: a
// proxy it names, a proxy login as its caller would give one, a resolver,
// trust anchors.

#include <cstdint>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClientStream.h"

namespace nettest {

enum class HttpLayer : uint8_t { Connection, RequestLibrary };

inline constexpr HttpLayer kBothLayers[] = {HttpLayer::Connection, HttpLayer::RequestLibrary};

const char* layerName(HttpLayer layer);

// A login the caller gives for the proxy at a port of 127.0.0.1.
struct CallerLogin {
  int proxyPort = 0;  // 0: none given
  std::string user, password;
};

struct LoadSetup {
  int proxy = 0;  // a proxy on 127.0.0.1 the load is told to use; 0: the system's settings choose
  // The connection keys it to its proxy; the request library takes it
  // unkeyed, as its caller sets it, for the proxy of the first hop.
  CallerLogin login;
  plat::HostResolver resolver;  // empty: the system's
  std::string trust;            // PEM trust anchors for TLS origins; empty: the system's
};

struct LoadEnd {
  int status = 0;  // the answer's status, 0 when none came
  bool failed = false;
  std::string body;
  long code = 0;    // the layer's own error code
  std::string why;  // what the layer's error says happened: its failure reason, else its description
};

LoadEnd loadThrough(HttpLayer layer, plat::RunLoop& loop, const std::string& url, const LoadSetup& setup = {});

}  // namespace nettest

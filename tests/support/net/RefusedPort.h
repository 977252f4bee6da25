#pragma once
// A loopback port that refuses every connection for as long as this object
// lives: a TCP socket bound to 127.0.0.1 that never listens. Unlike the port
// of a server that has just stopped, no other test running at the same time
// can take it over and answer (or hold) the connection.

#include <string>

namespace vxtest {

class RefusedPort {
 public:
  RefusedPort();
  ~RefusedPort();
  RefusedPort(const RefusedPort&) = delete;
  RefusedPort& operator=(const RefusedPort&) = delete;
  int port() const { return port_; }
  // "http://127.0.0.1:<port><path>".
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace vxtest

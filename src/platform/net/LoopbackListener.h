#pragma once
// A listening TCP socket on 127.0.0.1, for the local servers (the demo's
// content server and the servers tests and benchmarks start).

#include <cstdint>

namespace plat {

// Listens on 127.0.0.1 at `port` (0: any free port) with the given backlog.
// Answers the socket, close-on-exec, and stores the bound port in
// `*boundPort`; answers -1 (errno set) when the socket cannot listen.
// `address` may name another address of the loopback net 127.0.0.0/8 (a
// test's second host); anything else is refused with EADDRNOTAVAIL.
int listenOnLoopback(uint16_t port, int backlog, uint16_t* boundPort, const char* address = "127.0.0.1");

}  // namespace plat

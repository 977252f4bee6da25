// contentserver: the store's content server for the demo. Writes the
// generated content tree into a folder and serves it over plain HTTP/1.1 on
// 127.0.0.1 (GET and HEAD; each file with its length and Last-Modified), one
// thread per connection, until killed. Prints the base address first.
//
//   contentserver <folder> [port]     (port 0 or none: any free port)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/core/HttpDate.h"
#include "platform/net/LoopbackListener.h"
#include "storegen/ContentTree.h"

namespace {

// Reading the request head stops at this size even if the blank line has not arrived.
constexpr size_t kMaxHead = 16 * 1024;

void sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE. On
    // any error or zero return, the rest of the response is dropped.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void serve(int fd, std::string root) {
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  // The target lies between the first and last spaces. A line with a single space gives sp2 ==
  // sp1, so the target is empty and the reply is 404.
  std::string line = head.substr(0, head.find("\r\n"));
  size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  std::string method = sp1 == std::string::npos ? "" : line.substr(0, sp1);
  std::string target = sp1 == std::string::npos || sp2 <= sp1 ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string status = "200 OK", body, extra;
  if (method != "GET" && method != "HEAD") {
    status = "405 Method Not Allowed";
  } else if (auto file = storegen::readTreeFile(root, target)) {
    body = *file;
    struct stat st{};
    // The target is used as received except for its query. A leading slash only doubles the
    // separator, and stat still resolves the path.
    std::string path = root + "/" + target.substr(0, target.find('?'));
    if (::stat(path.c_str(), &st) == 0)
      extra = "Last-Modified: " + plat::HttpDate::format(static_cast<double>(st.st_mtime)) + "\r\n";
  } else {
    status = "404 Not Found";
    body = "not found\n";
  }
  // The body length is always declared, and the connection always closes, so one request is served
  // per connection.
  std::string response = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
                         "Connection: close\r\n\r\n";
  // HEAD gets the same headers, including the GET length, without the body.
  if (method != "HEAD") response += body;
  sendAll(fd, response);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: contentserver <folder> [port]\n");
    return 2;
  }
  std::string root = argv[1];
  int port = argc == 3 ? std::atoi(argv[2]) : 0;
  uint16_t bound = 0;
  // Port 0 lets the system choose, and the chosen port comes back in bound.
  int listener = plat::listenOnLoopback(static_cast<uint16_t>(port), 16, &bound);
  if (listener < 0) {
    std::perror("contentserver");
    return 1;
  }
  std::string base = "http://127.0.0.1:" + std::to_string(bound);
  // The tree is written after binding because the documents embed the base address with the real
  // port.
  if (auto error = storegen::writeContentTree(root, base)) {
    std::fprintf(stderr, "contentserver: %s\n", error->c_str());
    return 1;
  }
  std::printf("%s\n", base.c_str());
  // The flush delivers the address right away even when stdout is a pipe.
  std::fflush(stdout);
  for (;;) {
    int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    // The root is passed by value, so each detached thread owns its own copy.
    std::thread(serve, fd, root).detach();
  }
}

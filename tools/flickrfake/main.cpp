// flickrfake: a stand-in Flickr for the demo, on plain HTTP/1.1 at
// 127.0.0.1. It speaks the two OAuth token steps with fixed tokens (the
// request token "DEMOREQ"; the access token for the verifier "DEMOVER"), the
// sign-in page (which answers with the callback URL the browser would be
// sent to), REST calls ("ok" for every method) and the photo upload, whose
// photo it writes into the folder as photo-<n>.jpg before answering with a
// photo id. The upload's answer comes 1.5 s late, so a headless demo can show
// the progress box. One thread per connection, until killed. Prints its base
// address first.
//
//   flickrfake <folder> [port]     (port 0 or none: any free port)

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/net/LoopbackListener.h"

namespace {

constexpr size_t kMaxHead = 16 * 1024;
constexpr size_t kMaxBody = 64 * 1024 * 1024;
constexpr const char* kRequestToken = "DEMOREQ";
constexpr const char* kVerifier = "DEMOVER";
constexpr double kUploadAnswerDelay = 1.5;

std::atomic<int> gPhotos{0};

void sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// The value of `name` in the head (case-insensitive name), or "".
std::string headerValue(const std::string& head, const std::string& name) {
  std::string lower;
  for (char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string key = "\r\n";
  for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  key += ':';
  size_t at = lower.find(key);
  if (at == std::string::npos) return "";
  size_t start = at + key.size(), end = head.find("\r\n", start);
  std::string value = head.substr(start, end - start);
  while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  return value;
}

// The raw value of `name` in the query of `target`, or "".
std::string queryValue(const std::string& target, const std::string& name) {
  size_t q = target.find('?');
  if (q == std::string::npos) return "";
  std::string query = "&" + target.substr(q + 1) + "&";
  size_t at = query.find("&" + name + "=");
  if (at == std::string::npos) return "";
  size_t start = at + name.size() + 2;
  return query.substr(start, query.find('&', start) - start);
}

// The file part of a multipart form body, or "".
std::string filePart(const std::string& body, const std::string& contentType) {
  size_t b = contentType.find("boundary=");
  if (b == std::string::npos) return "";
  const std::string boundary = "--" + contentType.substr(b + 9);
  size_t name = body.find("filename=\"");
  if (name == std::string::npos) return "";
  size_t start = body.find("\r\n\r\n", name);
  if (start == std::string::npos) return "";
  start += 4;
  size_t end = body.find("\r\n" + boundary, start);
  if (end == std::string::npos) return "";
  return body.substr(start, end - start);
}

struct Answer {
  std::string status = "200 OK";
  std::string body;
};

Answer answer(const std::string& method, const std::string& target, const std::string& head, const std::string& body,
              const std::string& folder) {
  const std::string path = target.substr(0, target.find('?'));
  if (path == "/services/oauth/request_token")
    return {"200 OK", std::string("oauth_callback_confirmed=true&oauth_token=") + kRequestToken +
                          "&oauth_token_secret=DEMOREQSECRET"};
  if (path == "/services/oauth/authorize")
    return {"200 OK", std::string("vivoruvi://auth?oauth_token=") + queryValue(target, "oauth_token") +
                          "&oauth_verifier=" + kVerifier + "\n"};
  if (path == "/services/oauth/access_token") {
    if (queryValue(target, "oauth_token") != kRequestToken || queryValue(target, "oauth_verifier") != kVerifier)
      return {"401 Unauthorized", "oauth_problem=token_rejected"};
    return {"200 OK", "fullname=Demo%20User&oauth_token=DEMOACCESS&oauth_token_secret=DEMOACCESSSECRET"
                      "&user_nsid=1%40N00&username=demo"};
  }
  if (path == "/services/rest/") return {"200 OK", "<?xml version=\"1.0\"?>\n<rsp stat=\"ok\"></rsp>\n"};
  if (path == "/services/upload/" && method == "POST") {
    std::string photo = filePart(body, headerValue(head, "Content-Type"));
    if (photo.empty())
      return {"200 OK", "<?xml version=\"1.0\"?>\n<rsp stat=\"fail\"><err code=\"2\" msg=\"No photo specified\"/></rsp>\n"};
    const int n = ++gPhotos;
    std::ofstream(folder + "/photo-" + std::to_string(n) + ".jpg", std::ios::binary) << photo;
    std::this_thread::sleep_for(std::chrono::duration<double>(kUploadAnswerDelay));
    return {"200 OK", "<?xml version=\"1.0\"?>\n<rsp stat=\"ok\">\n<photoid>" + std::to_string(1000 + n) +
                          "</photoid>\n</rsp>\n"};
  }
  return {"404 Not Found", "not found\n"};
}

void serve(int fd, std::string folder) {
  std::string data;
  char buf[16384];
  size_t headEnd;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < kMaxHead) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  if (headEnd == std::string::npos) {
    ::close(fd);
    return;
  }
  const std::string head = data.substr(0, headEnd);
  std::string body = data.substr(headEnd + 4);
  const size_t length = std::strtoull(headerValue(head, "Content-Length").c_str(), nullptr, 10);
  if (length > kMaxBody) {
    ::close(fd);
    return;
  }
  while (body.size() < length) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    body.append(buf, static_cast<size_t>(n));
  }
  const std::string line = head.substr(0, head.find("\r\n"));
  const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  const std::string method = sp1 == std::string::npos ? "" : line.substr(0, sp1);
  const std::string target = sp1 == std::string::npos || sp2 <= sp1 ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
  Answer a = answer(method, target, head, body, folder);
  sendAll(fd, "HTTP/1.1 " + a.status + "\r\nContent-Length: " + std::to_string(a.body.size()) +
                  "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + a.body);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: flickrfake <folder> [port]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int port = argc == 3 ? std::atoi(argv[2]) : 0;
  ::mkdir(folder.c_str(), 0700);
  uint16_t bound = 0;
  int listener = plat::listenOnLoopback(static_cast<uint16_t>(port), 16, &bound);
  if (listener < 0) {
    std::perror("flickrfake");
    return 1;
  }
  std::printf("http://127.0.0.1:%u\n", static_cast<unsigned>(bound));
  std::fflush(stdout);
  for (;;) {
    int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    std::thread(serve, fd, folder).detach();
  }
}

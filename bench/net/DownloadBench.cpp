// Downloads a 100 MB file over loopback to a file with NetHTTPRequest and
// with the curl program, from the same server in the same run: over HTTP
// with a length, over HTTPS with a length, and over HTTP in chunks. The
// server sends from the page cache (sendfile, or large TLS writes), so the
// clients, not the server, set the pace. curl verifies the server against
// the same trust anchor as ours and speaks HTTP/1.1, as ours does. The two
// take turns, one download each per round, and the medians of the rounds are
// compared, so load from elsewhere on the machine falls on both alike.
#include <netdb.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Goals.h"
#include "InterleavedRounds.h"
#include "SendfileServer.h"
#include "net/NetHTTPRequest.h"
#include "platform/core/RunLoop.h"
#include "support/TestEnvironment.h"
#include "support/net/TlsTestIdentity.h"

extern char** environ;

namespace {

constexpr size_t kSize = 100u * 1000 * 1000;

struct Fixture {
  vxtest::TempDir dir;
  vxtest::TlsTestIdentity identity;  // made out to "localhost"
  std::string file = dir.file("body.bin");
  Fixture() {
    setenv("VEXLO_HOME", dir.path().c_str(), 1);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 131 + i / 4096);
    std::ofstream out(file, std::ios::binary);
    for (size_t done = 0; done < kSize; done += block.size()) out.write(block.data(), long(std::min(block.size(), kSize - done)));
  }
  vxbench::SendfileServer http{file};
  vxbench::SendfileServer https{file, identity.serverContext()};
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

enum class Road { Http, Https, Chunked };

std::string urlFor(Road road) {
  auto& f = fixture();
  switch (road) {
    case Road::Http: return f.http.url("/sized");
    case Road::Https: return f.https.url("/sized", "localhost");
    case Road::Chunked: return f.http.url("/chunked");
  }
  return {};
}

// One download by NetHTTPRequest; false when it failed or came short.
bool ours(Road road) {
  auto& f = fixture();
  auto req = net::NetHTTPRequest::requestWithURL(urlFor(road));
  req->setDownloadDestinationPath(f.dir.file("ours.bin"));
  req->setAllowCompressedResponse(false);
  req->setTimeOutSeconds(60);
  if (road == Road::Https) {
    req->setTrustedCertificatesFile(f.identity.certificateFile());
    req->setHostResolver([](const char*, const char* service, const addrinfo* hints, addrinfo** result) {
      return getaddrinfo("127.0.0.1", service, hints, result);
    });
  }
  req->startAsynchronous();
  plat::RunLoop::main().runUntil([&] { return req->isFinished(); }, 120);
  net::NetHTTPRequest::sharedRequestQueue().waitUntilAllOperationsAreFinished();
  return !req->error() && req->totalBytesRead() == kSize;
}

// One download by curl, run as a program (no shell); false when it failed.
bool curl(Road road) {
  auto& f = fixture();
  std::vector<std::string> args{"curl", "-s", "--http1.1", "-o", f.dir.file("curl.bin")};
  if (road == Road::Https) {
    const std::string port = std::to_string(f.https.port());
    args.insert(args.end(), {"--cacert", f.identity.certificateFile(), "--resolve", "localhost:" + port + ":127.0.0.1"});
  }
  args.push_back(urlFor(road));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int status = -1;
  return posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
  constexpr int kRounds = 7;
  constexpr double kGoal = 1.2;
  struct Measure {
    Road road;
    const char* name;
  };
  const Measure measures[] = {{Road::Http, "download 100 MB, HTTP"},
                              {Road::Https, "download 100 MB, HTTPS"},
                              {Road::Chunked, "download 100 MB, chunked"}};
  for (const Measure& m : measures) {
    bool failed = false;
    const auto timings = vxbench::timeInterleaved(
        {{"NetHTTPRequest", [&](int) { failed = !ours(m.road) || failed; }},
         {"curl", [&](int) { failed = !curl(m.road) || failed; }}},
        kRounds, 1);
    if (failed) {
      vxbench::printGoal(m.name, "curl", "failed", ">= 1.2x its speed", false);
      continue;
    }
    std::printf("%s: ours %.1f ms, curl %.1f ms (medians of %d rounds)\n", m.name, timings[0].wallMs,
                timings[1].wallMs, kRounds);
    vxbench::printGoal(m.name, "curl", vxbench::speedFigure(timings[1].wallMs, timings[0].wallMs), ">= 1.2x its speed",
                       timings[1].wallMs / timings[0].wallMs >= kGoal, vxbench::sidesText(timings[0], timings[1]));
  }
  return 0;
}

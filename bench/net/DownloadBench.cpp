// Downloads a 100 MB file over loopback to a file with NetHTTPRequest and
// with the curl program, from the same server in the same run: over HTTP
// with a length, over HTTPS with a length, and over HTTP in chunks. The
// server sends from the page cache (sendfile, or large TLS writes), so the
// clients, not the server, set the pace. curl verifies the server against
// the same trust anchor as ours and speaks HTTP/1.1, as ours does.
#include <netdb.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "RatioReporter.h"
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

void ours(benchmark::State& s, Road road) {
  auto& f = fixture();
  std::string dest = f.dir.file("ours.bin");
  for (auto _ : s) {
    auto req = net::NetHTTPRequest::requestWithURL(urlFor(road));
    req->setDownloadDestinationPath(dest);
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
    if (req->error() || req->totalBytesRead() != kSize) s.SkipWithError("download failed");
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(kSize));
}

// curl, run as a program (no shell).
void curl(benchmark::State& s, Road road) {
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
  for (auto _ : s) {
    pid_t pid;
    int status = -1;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      s.SkipWithError("curl failed");
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(kSize));
}

void BM_Http_NetHTTPRequest(benchmark::State& s) { ours(s, Road::Http); }
void BM_Http_Curl(benchmark::State& s) { curl(s, Road::Http); }
void BM_Https_NetHTTPRequest(benchmark::State& s) { ours(s, Road::Https); }
void BM_Https_Curl(benchmark::State& s) { curl(s, Road::Https); }
void BM_Chunked_NetHTTPRequest(benchmark::State& s) { ours(s, Road::Chunked); }
void BM_Chunked_Curl(benchmark::State& s) { curl(s, Road::Chunked); }

BENCHMARK(BM_Http_NetHTTPRequest)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Http_Curl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Https_NetHTTPRequest)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Https_Curl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Chunked_NetHTTPRequest)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Chunked_Curl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return vxbench::runWithRatios(argc, argv,
                                {{"Download 100 MB over HTTP vs curl", "BM_Http_NetHTTPRequest", "BM_Http_Curl", "1.2",
                                  "download 100 MB, HTTP", "curl"},
                                 {"Download 100 MB over HTTPS vs curl", "BM_Https_NetHTTPRequest", "BM_Https_Curl", "1.2",
                                  "download 100 MB, HTTPS", "curl"},
                                 {"Download 100 MB chunked vs curl", "BM_Chunked_NetHTTPRequest", "BM_Chunked_Curl",
                                  "1.2", "download 100 MB, chunked", "curl"}});
}

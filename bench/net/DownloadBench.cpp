// Downloads a 100 MB body over loopback to a file with NetHTTPRequest and
// with the curl program, from the same server in the same run.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "RatioReporter.h"
#include "net/NetHTTPRequest.h"
#include "platform/core/RunLoop.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"

namespace {

constexpr size_t kSize = 100u * 1000 * 1000;

struct Fixture {
  vxtest::TempDir dir;
  vxtest::LoopbackHttpServer server;
  Fixture() {
    setenv("VEXLO_HOME", dir.path().c_str(), 1);
    server.route("/big", vxtest::LoopbackResponse::text(std::string(kSize, 'v')));
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Download_NetHTTPRequest(benchmark::State& s) {
  auto& f = fixture();
  std::string dest = f.dir.file("ours.bin");
  for (auto _ : s) {
    auto req = net::NetHTTPRequest::requestWithURL(f.server.url("/big"));
    req->setDownloadDestinationPath(dest);
    req->setAllowCompressedResponse(false);
    req->startAsynchronous();
    plat::RunLoop::main().runUntil([&] { return req->isFinished(); }, 120);
    net::NetHTTPRequest::sharedRequestQueue().waitUntilAllOperationsAreFinished();
    if (req->error()) s.SkipWithError("download failed");
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(kSize));
}

void BM_Download_Curl(benchmark::State& s) {
  auto& f = fixture();
  std::string cmd = "curl -s -o " + f.dir.file("curl.bin") + " " + f.server.url("/big");
  for (auto _ : s)
    if (std::system(cmd.c_str()) != 0) s.SkipWithError("curl failed");
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(kSize));
}

BENCHMARK(BM_Download_NetHTTPRequest)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Download_Curl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return vxbench::runWithRatios(
      argc, argv, {{"Download 100 MB to a file vs curl", "BM_Download_NetHTTPRequest", "BM_Download_Curl"}});
}

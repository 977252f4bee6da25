// Base64 of 1 MiB against OpenSSL's block encoder and decoder.
#include <openssl/evp.h>

#include <random>

#include "RatioReporter.h"
#include "net/Base64Codec.h"

namespace {

// 1 MiB of bytes from a fixed-seed generator, built on first use and shared by every run.
const std::vector<uint8_t>& input() {
  static std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(1 << 20);
    std::mt19937 rng(7);
    for (auto& b : d) b = uint8_t(rng());
    return d;
  }();
  return data;
}

// Our encoder's output, made once. Both decoders decode it, and the OpenSSL output buffers are
// sized from it.
const std::vector<uint8_t>& encoded() {
  static std::vector<uint8_t> e = *net::Base64Codec::encodeData(input());
  return e;
}

void BM_Encode_Vexlo(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(net::Base64Codec::encodeData(input()));
  // Encode throughput counts raw input bytes, while decode throughput counts encoded bytes.
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(input().size()));
}
void BM_Encode_OpenSSL(benchmark::State& s) {
  std::vector<uint8_t> out(encoded().size() + 1);
  for (auto _ : s) {
    // The same work as ours: size and allocate the output, then encode.
    std::vector<uint8_t> o(encoded().size() + 1);
    benchmark::DoNotOptimize(EVP_EncodeBlock(o.data(), input().data(), int(input().size())));
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(input().size()));
}
void BM_Decode_Vexlo(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(net::Base64Codec::decodeData(encoded()));
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(encoded().size()));
}
void BM_Decode_OpenSSL(benchmark::State& s) {
  for (auto _ : s) {
    // Every 4 input characters decode to 3 bytes, and EVP_DecodeBlock writes whole groups, padding
    // included.
    std::vector<uint8_t> o(encoded().size() / 4 * 3);
    benchmark::DoNotOptimize(EVP_DecodeBlock(o.data(), encoded().data(), int(encoded().size())));
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(encoded().size()));
}

BENCHMARK(BM_Encode_Vexlo);
BENCHMARK(BM_Encode_OpenSSL);
BENCHMARK(BM_Decode_Vexlo);
BENCHMARK(BM_Decode_OpenSSL);

}  // namespace

int main(int argc, char** argv) {
  return vxbench::runWithRatios(argc, argv,
                                {{"Base64 encode 1 MiB vs OpenSSL", "BM_Encode_Vexlo", "BM_Encode_OpenSSL"},
                                 {"Base64 decode 1 MiB vs OpenSSL", "BM_Decode_Vexlo", "BM_Decode_OpenSSL"}});
}

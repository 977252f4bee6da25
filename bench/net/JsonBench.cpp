// Parse and write of a 20 MB document of catalogue-like records against
// nlohmann-json (parse and dump) and simdjson (parse to its DOM).
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <string>

#include "RatioReporter.h"
#include "net/JsonParser.h"
#include "net/JsonWriter.h"

namespace {

const std::string& document() {
  static std::string doc = [] {
    std::string s = "{\"version\":3,\"packs\":[";
    for (int i = 0; s.size() < 20u * 1000 * 1000; ++i) {
      if (i) s += ",";
      s += "{\"productId\":\"com.vexlo.pack" + std::to_string(i) + "\",\"name\":\"Pose pack n\\u00b0" +
           std::to_string(i) + " \\\"caf\xC3\xA9\\\"\",\"price\":" + std::to_string(i % 5) +
           ".99,\"free\":" + (i % 3 ? "false" : "true") + ",\"rate\":null,\"cards\":[";
      for (int c = 0; c < 6; ++c) {
        if (c) s += ",";
        s += "{\"psId\":" + std::to_string(i * 10 + c) + ",\"front\":\"true\",\"image\":{\"url\":\"http://cdn.example.com/p/" +
             std::to_string(i) + "/" + std::to_string(c) + ".png\",\"width\":240,\"height\":320}}";
      }
      s += "],\"description\":\"Six poses for the beach, the park and the city at night.\"}";
    }
    s += "]}";
    return s;
  }();
  return doc;
}

const plat::Value& parsed() {
  static plat::Value v = *net::JsonParser().objectWithString(document());
  return v;
}

void BM_Parse_Vexlo(benchmark::State& s) {
  net::JsonParser p;
  for (auto _ : s) benchmark::DoNotOptimize(p.objectWithString(document()));
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(document().size()));
}
void BM_Parse_Nlohmann(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(nlohmann::json::parse(document()));
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(document().size()));
}
void BM_Parse_Simdjson(benchmark::State& s) {
  simdjson::dom::parser p;
  simdjson::padded_string padded(document());
  for (auto _ : s) {
    auto r = p.parse(padded);
    benchmark::DoNotOptimize(r.error());
  }
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(document().size()));
}
void BM_Write_Vexlo(benchmark::State& s) {
  net::JsonWriter w;
  const plat::Value& v = parsed();
  for (auto _ : s) benchmark::DoNotOptimize(w.stringWithObject(v));
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(document().size()));
}
void BM_Write_Nlohmann(benchmark::State& s) {
  static nlohmann::json j = nlohmann::json::parse(document());
  for (auto _ : s) benchmark::DoNotOptimize(j.dump());
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(document().size()));
}

BENCHMARK(BM_Parse_Vexlo)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Parse_Nlohmann)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Parse_Simdjson)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Write_Vexlo)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Write_Nlohmann)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  return vxbench::runWithRatios(argc, argv,
                                {{"JSON parse 20 MB vs nlohmann-json", "BM_Parse_Vexlo", "BM_Parse_Nlohmann"},
                                 {"JSON parse 20 MB vs simdjson", "BM_Parse_Vexlo", "BM_Parse_Simdjson"},
                                 {"JSON write 20 MB vs nlohmann-json", "BM_Write_Vexlo", "BM_Write_Nlohmann"}});
}

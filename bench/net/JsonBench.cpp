// Parse and write of a 20 MB document of catalogue-like records against
// nlohmann-json (parse and dump) and simdjson (parse to its DOM). The sides
// run in interleaved rounds, one document each in turn, so load elsewhere on
// the machine falls on all of them alike; the medians of the rounds are
// compared.
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Goals.h"
#include "InterleavedRounds.h"
#include "net/JsonParser.h"
#include "net/JsonWriter.h"

namespace {

std::string makeDocument() {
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
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  const std::string document = makeDocument();
  const double megabytes = static_cast<double>(document.size()) / 1e6;

  net::JsonParser parser;
  net::JsonWriter writer;
  const plat::Value parsed = *parser.objectWithString(document);
  const nlohmann::json theirs = nlohmann::json::parse(document);
  simdjson::dom::parser simd;
  const simdjson::padded_string padded(document);
  size_t sink = 0;

  const std::vector<vxbench::Contender> contenders = {
      {"parse, ours", [&](int) { sink += parser.objectWithString(document).has_value(); }},
      {"parse, nlohmann-json", [&](int) { sink += nlohmann::json::parse(document).size(); }},
      {"parse, simdjson", [&](int) { sink += simd.parse(padded).error() == simdjson::SUCCESS; }},
      {"write, ours",
       [&](int) {
         const auto text = writer.stringWithObject(parsed);
         sink += text ? text->size() : 0;
       }},
      {"write, nlohmann-json", [&](int) { sink += theirs.dump().size(); }},
  };
  const auto t = vxbench::timeInterleaved(contenders, rounds, 1);
  std::printf("JSON, %.1f MB, median of %d interleaved rounds:\n", megabytes, rounds);
  for (size_t c = 0; c < contenders.size(); ++c)
    std::printf("  %-22s %8.2f ms [%.2f-%.2f]  %7.1f MB/s  %6.0f page faults\n", contenders[c].name.c_str(),
                t[c].wallMs, t[c].wallMinMs, t[c].wallMaxMs, megabytes / (t[c].wallMs / 1e3), t[c].pageFaults);
  const double parseSpeed = t[1].wallMs / t[0].wallMs, writeSpeed = t[4].wallMs / t[3].wallMs;
  vxbench::printGoal("JSON parse, 20 MB", "nlohmann-json", vxbench::speedFigure(t[1].wallMs, t[0].wallMs),
                     ">= 1.5x its speed", parseSpeed >= 1.5, vxbench::sidesText(t[0], t[1]));
  vxbench::printGoal("JSON write, 20 MB", "nlohmann-json", vxbench::speedFigure(t[4].wallMs, t[3].wallMs),
                     ">= 1.5x its speed", writeSpeed >= 1.5, vxbench::sidesText(t[3], t[4]));
  std::printf("  (simdjson parses at %.2fx our speed)\n", t[0].wallMs / t[2].wallMs);
  return sink == 0 ? 1 : 0;
}

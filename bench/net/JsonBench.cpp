// Parse and write of a 20 MB document of catalogue-like records against
// nlohmann-json (parse and dump) and simdjson (parse to its DOM), and the
// write of a small document (a file's metadata, a few hundred bytes) as the
// program's callers write theirs: a new writer for each. The sides run in
// interleaved rounds, one 20 MB document or a block of small ones each in
// turn, so load elsewhere on the machine falls on all of them alike; the
// medians of the rounds are compared.
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Goals.h"
#include "InterleavedRounds.h"
#include "net/JsonParser.h"
#include "net/JsonWriter.h"
#include "platform/core/Value.h"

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

// The metadata of an uploaded photo, as a service answers it.
plat::Value makeSmallDocument() {
  return plat::Dictionary{{"path", "/Photos/Vexlo 2026-12-14 08.30.00.jpg"},
                          {"rev", "1f2e3d4c5b"},
                          {"bytes", 152431},
                          {"modified", "Mon, 14 Dec 2026 08:30:00 +0000"},
                          {"is_dir", false},
                          {"thumb_exists", true},
                          {"mime_type", "image/jpeg"},
                          {"size", "148.9 KB"},
                          {"root", "app_folder"},
                          {"icon", "page_white_picture"},
                          {"revision", 31}};
}

// Small documents per round of each side: enough that a round takes
// milliseconds.
constexpr int kSmallPerRound = 20000;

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
  const plat::Value small = makeSmallDocument();
  const nlohmann::json theirsSmall = nlohmann::json::parse(*net::JsonWriter().stringWithObject(small));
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
      {"write small, ours",
       [&](int) {
         for (int i = 0; i < kSmallPerRound; ++i) {
           const auto text = net::JsonWriter().stringWithObject(small);
           sink += text ? text->size() : 0;
         }
       }},
      {"write small, nlohmann-json",
       [&](int) {
         for (int i = 0; i < kSmallPerRound; ++i) sink += theirsSmall.dump().size();
       }},
  };
  const auto t = vxbench::timeInterleaved(contenders, rounds, 1);
  std::printf("JSON, %.1f MB, median of %d interleaved rounds:\n", megabytes, rounds);
  for (size_t c = 0; c < 5; ++c)
    std::printf("  %-22s %8.2f ms [%.2f-%.2f]  %7.1f MB/s  %6.0f page faults\n", contenders[c].name.c_str(),
                t[c].wallMs, t[c].wallMinMs, t[c].wallMaxMs, megabytes / (t[c].wallMs / 1e3), t[c].pageFaults);
  const double parseSpeed = t[1].wallMs / t[0].wallMs, writeSpeed = t[4].wallMs / t[3].wallMs;
  vxbench::printGoal("JSON parse, 20 MB", "nlohmann-json", vxbench::speedFigure(t[1].wallMs, t[0].wallMs),
                     ">= 1.5x its speed", parseSpeed >= 1.5, vxbench::sidesText(t[0], t[1]));
  vxbench::printGoal("JSON write, 20 MB", "nlohmann-json", vxbench::speedFigure(t[4].wallMs, t[3].wallMs),
                     ">= 1.5x its speed", writeSpeed >= 1.5, vxbench::sidesText(t[3], t[4]));
  std::printf("  (simdjson parses at %.2fx our speed)\n", t[0].wallMs / t[2].wallMs);
  const double smallBytes = static_cast<double>(net::JsonWriter().stringWithObject(small)->size());
  std::printf("JSON, small document of %.0f bytes, a new writer each, median of %d rounds of %d:\n", smallBytes,
              rounds, kSmallPerRound);
  auto perDocument = [](double roundMs) { return roundMs * 1e3 / kSmallPerRound; };
  for (size_t c = 5; c < contenders.size(); ++c)
    std::printf("  %-22s %8.3f us [%.3f-%.3f]\n", contenders[c].name.c_str(), perDocument(t[c].wallMs),
                perDocument(t[c].wallMinMs), perDocument(t[c].wallMaxMs));
  vxbench::printGoal("JSON write, small document", "nlohmann-json", vxbench::speedFigure(t[6].wallMs, t[5].wallMs),
                     ">= 1x its speed", t[6].wallMs >= t[5].wallMs, vxbench::sidesText(t[5], t[6]));
  return sink == 0 ? 1 : 0;
}

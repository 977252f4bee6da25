#pragma once
// Hex text for byte-exact tests: spaces and line breaks are ignored.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace analytics_test {

inline std::vector<uint8_t> fromHex(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c != ' ' && c != '\n') digits += c;
  }
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::string toHex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[3];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// Compares as hex so a failure shows where the bytes part.
inline std::string hexOf(const std::string& text) { return toHex(fromHex(text)); }

}  // namespace analytics_test

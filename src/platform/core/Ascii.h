#pragma once
// ASCII-only case folding for protocol tokens (schemes, hosts, header and
// cookie attribute names), independent of the process locale.

#include <string>

namespace plat {

inline std::string asciiLower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
  return s;
}

}  // namespace plat

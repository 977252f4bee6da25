#pragma once
// The files a request writes a downloaded body to while it arrives, in the
// data root's tmp/: kPartialDownloadPrefix followed by 32 lower-case
// hexadecimal digits. The name tells them from the other files there
// (upload bodies, photo copies, sockets, folders, a file another component
// happens to begin with the prefix), so what a killed run's downloads left
// can be cleared without touching anything else.

#include <cstddef>
#include <string_view>

namespace net {

inline constexpr const char* kPartialDownloadPrefix = "download-";
inline constexpr size_t kPartialDownloadDigits = 32;

// Whether `name` is a partial body's file name: the prefix and exactly the
// digits the request library writes, nothing else.
inline bool isPartialDownloadName(std::string_view name) {
  const std::string_view prefix = kPartialDownloadPrefix;
  if (name.size() != prefix.size() + kPartialDownloadDigits || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace net

#include "platform/gfx/detail/JpegLayout.h"

#include <cstring>

namespace plat::detail {

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfScan = 0xDA, kEndOfImage = 0xD9, kApp1 = 0xE1;

bool isRestart(unsigned char code) { return code >= 0xD0 && code <= 0xD7; }
// Markers that stand alone, without a length: start and end of image,
// restarts, and TEM.
bool standsAlone(unsigned char code) { return code == 0xD8 || code == 0x01 || isRestart(code); }

// The end of the entropy-coded data that starts at `at`: the first marker
// other than a restart. A 0xFF followed by 0x00 is a stuffed data byte; a
// run of 0xFF is fill before a marker.
size_t endOfEntropyData(std::string_view bytes, size_t at) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  while (at < bytes.size()) {
    const void* found = std::memchr(data + at, kMarkerPrefix, bytes.size() - at);
    if (!found) return bytes.size();
    const size_t prefix = size_t(static_cast<const unsigned char*>(found) - data);
    size_t next = prefix + 1;
    while (next < bytes.size() && data[next] == kMarkerPrefix) ++next;
    if (next >= bytes.size()) return prefix;
    if (data[next] != 0x00 && !isRestart(data[next])) return prefix;
    at = next + 1;
  }
  return bytes.size();
}

}  // namespace

JpegLayout readJpegLayout(std::string_view bytes) {
  JpegLayout layout;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 2 || data[0] != kMarkerPrefix || data[1] != 0xD8) return layout;
  size_t at = 2;
  while (at < bytes.size()) {
    // Bytes before a marker are garbage the decoder skips (and warns of).
    if (data[at] != kMarkerPrefix) {
      ++at;
      continue;
    }
    while (at < bytes.size() && data[at] == kMarkerPrefix) ++at;
    if (at >= bytes.size()) break;
    const unsigned char code = data[at++];
    if (code == kEndOfImage) {
      layout.ended = true;
      break;
    }
    if (code == 0x00 || standsAlone(code)) continue;
    if (bytes.size() - at < 2) break;
    const size_t length = (size_t(data[at]) << 8) | data[at + 1];
    if (length < 2 || length > bytes.size() - at) break;
    const std::string_view body = bytes.substr(at + 2, length - 2);
    at += length;
    if (code == kApp1 && layout.exif.empty() && body.size() > 6 && body.compare(0, 6, std::string_view("Exif\0\0", 6)) == 0)
      layout.exif = body.substr(6);
    if (code == kStartOfScan) {
      const size_t end = endOfEntropyData(bytes, at);
      layout.entropyCodedBytes += end - at;
      at = end;
    }
  }
  return layout;
}

}  // namespace plat::detail

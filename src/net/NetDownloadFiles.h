#pragma once
// The files a request writes a downloaded body to while it arrives, in the
// data root's tmp/: kPartialDownloadPrefix followed by 32 hexadecimal
// digits. The prefix tells them from the other files there (upload bodies,
// photo copies, sockets, folders), so what a killed run's downloads left
// can be cleared without touching anything else.

namespace net {

inline constexpr const char* kPartialDownloadPrefix = "download-";

}  // namespace net

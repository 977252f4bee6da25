#pragma once
// Base64 of the HMAC-SHA1 signature in the standard alphabet with "="
// padding, broken into lines of 72 characters, each followed by CR LF.
// Pure, any thread.

#include <cstddef>
#include <cstdint>

namespace share::oauth {

// Characters (line breaks included) that `length` bytes encode to.
std::size_t OCBase64EncodedLength(std::size_t length);

// Encodes `length` bytes into `out`. When `*outLength` is smaller than the
// encoded length nothing is written and the result is false; otherwise
// `*outLength` becomes that length. No terminating zero is written.
bool OCBase64EncodeBytes(const std::uint8_t* bytes, std::size_t length, char* out, std::size_t* outLength);

}  // namespace share::oauth

#pragma once
// Message digests and MACs (OpenSSL). The `...Hex` forms give lowercase
// hexadecimal text; the others give the raw digest bytes, as signers that
// Base64 their result need.

#include <string>

namespace plat {

// MD5 of `bytes`: 32 hex digits.
std::string md5Hex(const std::string& bytes);

// SHA-1 of `bytes`: 20 raw bytes, or 40 hex digits.
std::string sha1(const std::string& bytes);
std::string sha1Hex(const std::string& bytes);

// HMAC-SHA1 of `message` under `key` (any length; keys longer than the
// 64-byte block are hashed first, as RFC 2104 says): 20 raw bytes, or 40 hex digits.
std::string hmacSha1(const std::string& key, const std::string& message);
std::string hmacSha1Hex(const std::string& key, const std::string& message);

// Lowercase hexadecimal text of any bytes.
std::string hexString(const std::string& bytes);

}  // namespace plat

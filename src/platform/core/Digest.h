#pragma once
// Message digests as lowercase hexadecimal text.

#include <string>

namespace plat {

// MD5 of `bytes`: 32 hex digits.
std::string md5Hex(const std::string& bytes);

}  // namespace plat

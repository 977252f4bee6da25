/*
 * Computes digests with OpenSSL's one-shot EVP_Digest and HMAC calls into a stack buffer sized for
 * the largest digest. They return raw bytes, which the Hex forms pass through hexString.
 */
#include "platform/core/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace plat {
namespace {

std::string digest(const std::string& bytes, const EVP_MD* md) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // length comes back as the digest's size, 16 bytes for MD5 and 20 for SHA-1, and that sizes the
  // returned string.
  EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr);
  return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace

std::string hexString(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Each byte gives two digits, high half first, so 0xAB gives "ab" and the output is twice the
  // input's length.
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string md5Hex(const std::string& bytes) { return hexString(digest(bytes, EVP_md5())); }

std::string sha1(const std::string& bytes) { return digest(bytes, EVP_sha1()); }

std::string sha1Hex(const std::string& bytes) { return hexString(sha1(bytes)); }

std::string hmacSha1(const std::string& key, const std::string& message) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &length);
  return std::string(reinterpret_cast<const char*>(out), length);
}

std::string hmacSha1Hex(const std::string& key, const std::string& message) {
  return hexString(hmacSha1(key, message));
}

}  // namespace plat

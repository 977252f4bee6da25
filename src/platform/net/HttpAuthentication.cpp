/*
 * Turns authentication challenge headers into an object that can answer them, and writes the
 * answering header. fromResponse splits each challenge into scheme and parameters, ranks the
 * usable ones and keeps realm, nonce, opaque and qop. apply later combines that state with the
 * caller's credentials into a Basic value or an MD5 Digest value, counting each Digest answer in
 * nonceCount_. Values echoed from a challenge pass through quoted(), and a parameter holding CR,
 * LF or NUL marks the challenge invalid.
 */
#include "platform/net/HttpAuthentication.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/core/Digest.h"

namespace plat {
namespace {

std::string base64(const std::string& s) {
  // Base64 takes 4 characters per started group of 3 bytes, plus one for the NUL that
  // EVP_EncodeBlock writes; "a:b" (3 bytes) gets a 5-byte buffer and n = 4.
  std::string out(4 * ((s.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(s.data()),
                          int(s.size()));
  // Trims the buffer to the length EVP_EncodeBlock returns, dropping its NUL.
  out.resize(size_t(n));
  return out;
}

// Parses `key=value` and `key="quoted"` pairs after the scheme name; a
// quoted value loses its backslash escapes.
std::map<std::string, std::string> parseParams(const std::string& s) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  // Example: `realm="a\"b", nonce=xyz` gives realm -> a"b and nonce -> xyz. A key seen twice keeps
  // its last value, and text with no further `=` ends the parse.
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
    size_t eq = s.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = s.substr(i, eq - i);
    // Keys are lowercased so lookups such as "realm" match however the server spells them.
    for (auto& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    i = eq + 1;
    std::string val;
    if (i < s.size() && s[i] == '"') {
      ++i;
      while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        val += s[i++];
      }
      // Steps past the closing quote; a quote that never closes takes the value to the end of the
      // string.
      ++i;
    } else {
      // An unquoted value runs up to the next comma and is not trimmed.
      size_t e = s.find(',', i);
      val = s.substr(i, e == std::string::npos ? std::string::npos : e - i);
      i = e == std::string::npos ? s.size() : e;
    }
    out[key] = val;
  }
  return out;
}

// `value` as a quoted string: a backslash before every `"` and `\`, so a
// value echoed from a challenge stays one field.
std::string quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    // Example: a"b becomes "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// CR, LF or NUL would end or cut the header line a value is written into.
bool breaksTheField(const std::string& value) {
  return value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// "auth" among the comma-separated options of a `qop`.
bool offersAuth(const std::string& qop) {
  // Example: "auth-int, auth" splits into "auth-int" and "auth"; the second, trimmed of spaces and
  // tabs, matches, while "auth-int" alone gives false.
  for (size_t i = 0;;) {
    const size_t j = std::min(qop.find(',', i), qop.size());
    std::string option = qop.substr(i, j - i);
    option.erase(0, option.find_first_not_of(" \t"));
    option.erase(option.find_last_not_of(" \t") + 1);
    if (equalsIgnoringCase(option, "auth")) return true;
    if (j == qop.size()) return false;
    i = j + 1;
  }
}

}  // namespace

std::string HttpAuthentication::basicHeaderValue(const std::string& user, const std::string& password) {
  return "Basic " + base64(user + ":" + password);
}

std::shared_ptr<HttpAuthentication> HttpAuthentication::fromResponse(const HttpHeaders& headers, bool proxy) {
  // Digest with qop "auth" outranks Digest without it, which outranks Basic.
  // Offers this platform cannot answer are skipped; when every offer is
  // such, the first stands for them, marked invalid.
  std::shared_ptr<HttpAuthentication> best, firstUnusable;
  int bestRank = 0;
  // Each header value is one challenge whose scheme is the text before its first space.
  for (const auto& value : headers.values(proxy ? "Proxy-Authenticate" : "WWW-Authenticate")) {
    size_t sp = value.find(' ');
    std::string scheme = value.substr(0, sp);
    bool digest = equalsIgnoringCase(scheme, "Digest"), basic = equalsIgnoringCase(scheme, "Basic");
    // Other schemes are dropped entirely and never become the invalid fallback.
    if (!digest && !basic) continue;
    auto a = std::make_shared<HttpAuthentication>();
    a->proxy_ = proxy;
    a->scheme_ = digest ? "Digest" : "Basic";
    auto params = parseParams(sp == std::string::npos ? "" : value.substr(sp + 1));
    // A missing parameter reads as empty, since operator[] inserts an empty string.
    a->realm_ = params["realm"];
    int rank = 1;
    if (digest) {
      a->nonce_ = params["nonce"];
      a->opaque_ = params["opaque"];
      a->algorithm_ = params["algorithm"];
      if (auto qop = params.find("qop"); qop != params.end()) {
        if (offersAuth(qop->second))
          a->qop_ = "auth";
        else
          a->valid_ = false;
      }
      // A Digest offer needs a nonce; an absent algorithm is taken as MD5, and any other marks the
      // offer invalid.
      if (a->nonce_.empty() || (!a->algorithm_.empty() && !equalsIgnoringCase(a->algorithm_, "MD5")))
        a->valid_ = false;
      // Example: Digest with qop "auth" ranks 3, Digest without qop 2, Basic stays 1; the strict
      // comparison below keeps the first offer among equal ranks.
      rank = a->qop_.empty() ? 2 : 3;
    }
    for (const auto& [key, param] : params)
      if (breaksTheField(param)) a->valid_ = false;
    if (!a->valid_) {
      if (!firstUnusable) firstUnusable = a;
      continue;
    }
    if (rank > bestRank) {
      best = a;
      bestRank = rank;
    }
  }
  return best ? best : firstUnusable;
}

bool HttpAuthentication::apply(HttpHeaders& headers, const std::string& method, const std::string& target,
                               const HttpCredentials& c) {
  if (!valid_) return false;
  // A line break or NUL would split or cut the header.
  if (breaksTheField(c.user) || breaksTheField(c.password)) return false;
  const char* field = proxy_ ? "Proxy-Authorization" : "Authorization";
  if (scheme_ == "Basic") {
    headers.set(field, basicHeaderValue(c.user, c.password));
    return true;
  }
  // HA1 hashes user:realm:password and HA2 hashes method:target, as the MD5 Digest scheme defines.
  std::string ha1 = md5Hex(c.user + ":" + realm_ + ":" + c.password);
  std::string ha2 = md5Hex(method + ":" + target);
  std::string v = "Digest username=" + quoted(c.user) + ", realm=" + quoted(realm_) + ", nonce=" + quoted(nonce_) +
                  ", uri=" + quoted(target);
  if (!qop_.empty()) {
    // With qop the response also covers a fresh client nonce and the count of answers made to this
    // nonce.
    unsigned char rnd[8];
    RAND_bytes(rnd, sizeof rnd);
    char cnonce[17], nc[9];
    // The 8 random bytes become 16 hex digits, two per byte; each snprintf puts its NUL where the
    // next pair starts, and the 17th byte holds the last one.
    for (int i = 0; i < 8; ++i) std::snprintf(cnonce + 2 * i, 3, "%02x", rnd[i]);
    // The count is raised before use, so the first answer sends nc=00000001 and the next 00000002.
    std::snprintf(nc, sizeof nc, "%08x", ++nonceCount_);
    std::string response = md5Hex(ha1 + ":" + nonce_ + ":" + nc + ":" + cnonce + ":" + qop_ + ":" + ha2);
    v += ", qop=" + qop_ + ", nc=" + nc + ", cnonce=\"" + cnonce + "\", response=\"" + response + "\"";
  } else {
    v += ", response=\"" + md5Hex(ha1 + ":" + nonce_ + ":" + ha2) + "\"";
  }
  if (!opaque_.empty()) v += ", opaque=" + quoted(opaque_);
  // MD5 is the only algorithm a valid challenge can hold here, because fromResponse marks any
  // other invalid.
  v += ", algorithm=MD5";
  headers.set(field, v);
  return true;
}

}  // namespace plat

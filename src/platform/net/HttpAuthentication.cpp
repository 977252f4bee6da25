#include "platform/net/HttpAuthentication.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <map>

#include "platform/core/Digest.h"

namespace plat {
namespace {

std::string base64(const std::string& s) {
  std::string out(4 * ((s.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(s.data()),
                          int(s.size()));
  out.resize(size_t(n));
  return out;
}

// Parses `key=value` and `key="quoted"` pairs after the scheme name.
std::map<std::string, std::string> parseParams(const std::string& s) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
    size_t eq = s.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = s.substr(i, eq - i);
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
      ++i;
    } else {
      size_t e = s.find(',', i);
      val = s.substr(i, e == std::string::npos ? std::string::npos : e - i);
      i = e == std::string::npos ? s.size() : e;
    }
    out[key] = val;
  }
  return out;
}

}  // namespace

std::string HttpAuthentication::basicHeaderValue(const std::string& user, const std::string& password) {
  return "Basic " + base64(user + ":" + password);
}

std::shared_ptr<HttpAuthentication> HttpAuthentication::fromResponse(const HttpHeaders& headers, bool proxy) {
  std::shared_ptr<HttpAuthentication> best;
  for (const auto& value : headers.values(proxy ? "Proxy-Authenticate" : "WWW-Authenticate")) {
    size_t sp = value.find(' ');
    std::string scheme = value.substr(0, sp);
    bool digest = equalsIgnoringCase(scheme, "Digest"), basic = equalsIgnoringCase(scheme, "Basic");
    if (!digest && !basic) continue;
    if (best && best->scheme_ == "Digest") continue;
    auto a = std::make_shared<HttpAuthentication>();
    a->proxy_ = proxy;
    a->scheme_ = digest ? "Digest" : "Basic";
    auto params = parseParams(sp == std::string::npos ? "" : value.substr(sp + 1));
    a->realm_ = params["realm"];
    if (digest) {
      a->nonce_ = params["nonce"];
      a->opaque_ = params["opaque"];
      a->algorithm_ = params["algorithm"];
      std::string qop = params["qop"];
      if (qop.find("auth") != std::string::npos) a->qop_ = "auth";
      if (a->nonce_.empty() || (!a->algorithm_.empty() && !equalsIgnoringCase(a->algorithm_, "MD5")))
        a->valid_ = false;
    }
    best = a;
  }
  return best;
}

bool HttpAuthentication::apply(HttpHeaders& headers, const std::string& method, const std::string& target,
                               const HttpCredentials& c) {
  if (!valid_) return false;
  // Control characters would split the header.
  for (char ch : c.user + c.password)
    if (ch == '\r' || ch == '\n') return false;
  const char* field = proxy_ ? "Proxy-Authorization" : "Authorization";
  if (scheme_ == "Basic") {
    headers.set(field, basicHeaderValue(c.user, c.password));
    return true;
  }
  std::string ha1 = md5Hex(c.user + ":" + realm_ + ":" + c.password);
  std::string ha2 = md5Hex(method + ":" + target);
  std::string v = "Digest username=\"" + c.user + "\", realm=\"" + realm_ + "\", nonce=\"" + nonce_ + "\", uri=\"" +
                  target + "\"";
  if (!qop_.empty()) {
    unsigned char rnd[8];
    RAND_bytes(rnd, sizeof rnd);
    char cnonce[17], nc[9];
    for (int i = 0; i < 8; ++i) std::snprintf(cnonce + 2 * i, 3, "%02x", rnd[i]);
    std::snprintf(nc, sizeof nc, "%08x", ++nonceCount_);
    std::string response = md5Hex(ha1 + ":" + nonce_ + ":" + nc + ":" + cnonce + ":" + qop_ + ":" + ha2);
    v += ", qop=" + qop_ + ", nc=" + nc + ", cnonce=\"" + cnonce + "\", response=\"" + response + "\"";
  } else {
    v += ", response=\"" + md5Hex(ha1 + ":" + nonce_ + ":" + ha2) + "\"";
  }
  if (!opaque_.empty()) v += ", opaque=\"" + opaque_ + "\"";
  v += ", algorithm=MD5";
  headers.set(field, v);
  return true;
}

}  // namespace plat

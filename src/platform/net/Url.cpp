/*
 * Parses absolute URL text into its parts, resolves references against a parsed URL, and prints
 * the parts back out. `parse` splits the text from left to right: the scheme ends at the first
 * colon, the authority ends at the first '/', '?' or '#', then the fragment and the query are cut
 * from what remains. `resolve` percent-encodes bytes past ASCII and refuses line-breaking bytes.
 * It hands absolute and scheme-relative references back to `parse`; otherwise it copies this URL
 * and replaces its fragment, query or path, merging paths through `removeDotSegments`. The
 * printers rebuild text from the stored parts, and `operator==` compares those rebuilt strings.
 */
#include "platform/net/Url.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/core/Ascii.h"

namespace plat {
namespace {

// Empty text is refused; the first character must be a letter, and the rest may be letters,
// digits, '+', '-' or '.'.
bool validScheme(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// Removes "." and ".." segments (RFC 3986 section 5.2.4).
std::string removeDotSegments(const std::string& path) {
  std::vector<std::string> out;
  size_t i = 0;
  bool absolute = !path.empty() && path[0] == '/';
  if (absolute) i = 1;
  bool trailingSlash = false;
  // The loop runs once past the last '/', so a path ending in '/' yields a final empty segment
  // that keeps the slash when joined: "/a/" gives segments "a" and "" and prints "/a/".
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string seg = path.substr(i, j - i);
    trailingSlash = false;
    // ".." drops the previous kept segment if there is one, so it never climbs above the root:
    // "/../a" gives "/a".
    if (seg == "..") {
      if (!out.empty()) out.pop_back();
      // A path ending in "." or ".." names a directory, so the result gets a trailing slash:
      // "/a/b/.." gives "/a/".
      trailingSlash = true;
    } else if (seg == ".") {
      trailingSlash = true;
    } else {
      out.push_back(seg);
    }
    i = j + 1;
  }
  std::string r = absolute ? "/" : "";
  for (size_t k = 0; k < out.size(); ++k) {
    if (k) r += "/";
    r += out[k];
  }
  // The check on `r.empty()` keeps a relative "." from turning into "/".
  if (trailingSlash && !r.empty() && r.back() != '/') r += "/";
  return r;
}

// A byte no request target or header line may carry: it would end or
// split the line the URL is written into.
bool breaksALine(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }

// `reference` fit to be written into a request line: nothing when a byte
// of it would break the line, else with bytes past ASCII percent-encoded.
std::optional<std::string> requestSafe(const std::string& reference) {
  // Each byte at or above 0x80 becomes '%' and two upper-case hex digits (byte 0xC3 gives "%C3").
  // Bytes below 0x80 are kept, '%' included, so an existing escape is not encoded twice.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(reference.size());
  for (char c : reference) {
    const auto u = static_cast<unsigned char>(c);
    if (breaksALine(c)) return std::nullopt;
    if (u < 0x80) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    }
  }
  return out;
}

}  // namespace

std::string Url::schemeOf(const std::string& text) {
  const size_t colon = text.find(':');
  // Unlike `parse`, no "//" is needed after the colon. Text starting with ':' or with a non-letter
  // gives "", as does any disallowed character before the colon ("a/b:c").
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return "";
  std::string scheme = text.substr(0, colon);
  for (char& c : scheme) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return "";
    c = static_cast<char>(std::tolower(u));
  }
  return scheme;
}

std::optional<Url> Url::parse(const std::string& text) {
  Url u;
  size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  u.scheme_ = asciiLower(text.substr(0, colon));
  if (!validScheme(u.scheme_)) return std::nullopt;
  if (text.compare(colon + 1, 2, "//") != 0) return std::nullopt;
  // A control byte, a space or DEL anywhere refuses the whole text before any part is split out.
  if (std::any_of(text.begin(), text.end(), breaksALine)) return std::nullopt;
  size_t start = colon + 3;
  size_t end = text.find_first_of("/?#", start);
  if (end == std::string::npos) end = text.size();
  std::string authority = text.substr(start, end - start);
  // The last '@' ends the user info, so an '@' inside the password stays there; the first ':'
  // splits user from password.
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    u.hasUserInfo_ = true;
    std::string info = authority.substr(0, at);
    size_t c = info.find(':');
    u.user_ = info.substr(0, c);
    if (c != std::string::npos) u.password_ = info.substr(c + 1);
    authority = authority.substr(at + 1);
  }
  std::string hostPart = authority;
  std::string portPart;
  // A bracketed IPv6 literal keeps its brackets in the host; after ']' only ":port" may follow.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    hostPart = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      portPart = authority.substr(close + 2);
    }
  } else {
    // Without brackets, the last ':' starts the port: "h:8080" gives host "h" and port 8080, while
    // "h:" leaves an empty port, taken as none.
    size_t c = authority.rfind(':');
    if (c != std::string::npos) {
      hostPart = authority.substr(0, c);
      portPart = authority.substr(c + 1);
    }
  }
  if (hostPart.empty()) return std::nullopt;
  u.host_ = asciiLower(hostPart);
  if (!portPart.empty()) {
    // At most five digits, so `stoi` cannot overflow; 0 and values above 65535 are refused.
    if (portPart.size() > 5 || !std::all_of(portPart.begin(), portPart.end(), ::isdigit)) return std::nullopt;
    int p = std::stoi(portPart);
    if (p <= 0 || p > 65535) return std::nullopt;
    u.port_ = p;
  }
  // The fragment is cut off first, so a '?' after '#' belongs to it: "/p#a?b" has path "/p" and no
  // query.
  std::string rest = text.substr(end);
  size_t hash = rest.find('#');
  if (hash != std::string::npos) {
    u.hasFragment_ = true;
    u.fragment_ = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  size_t q = rest.find('?');
  if (q != std::string::npos) {
    u.hasQuery_ = true;
    u.query_ = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  u.path_ = rest;
  return u;
}

std::optional<Url> Url::resolve(const std::string& given) const {
  const auto safe = requestSafe(given);
  if (!safe) return std::nullopt;
  const std::string& reference = *safe;
  // A colon before any '/', '?' or '#', with a valid scheme in front, makes the reference absolute
  // and sends it to `parse`, so "mailto:x" resolves to nothing; "./a:b" stays relative.
  size_t colon = reference.find(':');
  size_t firstDelim = reference.find_first_of("/?#");
  if (colon != std::string::npos && (firstDelim == std::string::npos || colon < firstDelim) &&
      validScheme(reference.substr(0, colon)))
    return parse(reference);
  // A "//host/path" reference keeps only this URL's scheme.
  if (reference.compare(0, 2, "//") == 0) return parse(scheme_ + ":" + reference);
  Url r = *this;
  // The base's fragment never carries over; the reference's own fragment replaces it.
  r.hasFragment_ = false;
  r.fragment_.clear();
  std::string ref = reference;
  size_t hash = ref.find('#');
  if (hash != std::string::npos) {
    r.hasFragment_ = true;
    r.fragment_ = ref.substr(hash + 1);
    ref = ref.substr(0, hash);
  }
  // An empty reference, or one that is only "#frag", keeps the path and query.
  if (ref.empty()) return r;
  std::string refPath = ref, refQuery;
  bool refHasQuery = false;
  size_t q = ref.find('?');
  if (q != std::string::npos) {
    refHasQuery = true;
    refQuery = ref.substr(q + 1);
    refPath = ref.substr(0, q);
  }
  // A query-only reference ("?x") keeps the path and replaces the query.
  if (refPath.empty()) {
    r.hasQuery_ = refHasQuery;
    r.query_ = refQuery;
    return r;
  }
  if (refPath[0] == '/') {
    r.path_ = removeDotSegments(refPath);
  } else {
    // The relative path is appended after the base path's last '/': base "/a/b" with "c/../d"
    // gives "/a/c/../d", then "/a/d".
    std::string base = path_.empty() ? "/" : path_.substr(0, path_.rfind('/') + 1);
    r.path_ = removeDotSegments(base + refPath);
  }
  r.hasQuery_ = refHasQuery;
  r.query_ = refQuery;
  return r;
}

std::string Url::hostName() const {
  if (host_.size() >= 2 && host_.front() == '[' && host_.back() == ']') return host_.substr(1, host_.size() - 2);
  return host_;
}

int Url::port() const {
  if (port_) return *port_;
  // Every scheme but "https" defaults to 80.
  return isSecure() ? 443 : 80;
}

std::string Url::requestTarget() const {
  std::string t = path_.empty() ? "/" : path_;
  // A present but empty query still prints, as "/p?".
  if (hasQuery_) t += "?" + query_;
  return t;
}

std::string Url::authority() const {
  if (!port_) return host_;
  return host_ + ":" + std::to_string(*port_);
}

std::string Url::absoluteStringWithoutUserInfo() const {
  std::string s = scheme_ + "://" + authority() + path_;
  if (hasQuery_) s += "?" + query_;
  return s;
}

std::string Url::absoluteString() const {
  std::string s = scheme_ + "://";
  if (hasUserInfo_) {
    s += user_;
    // An empty password prints no ':', so "u:@h" prints back as "u@h".
    if (!password_.empty()) s += ":" + password_;
    s += "@";
  }
  s += authority() + path_;
  if (hasQuery_) s += "?" + query_;
  if (hasFragment_) s += "#" + fragment_;
  return s;
}

}  // namespace plat

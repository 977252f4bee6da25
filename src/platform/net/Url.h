#pragma once
// An absolute URL (scheme://[user[:password]@]host[:port]/path?query#fragment)
// as the HTTP layers need it: parsed once, resolved against relative
// references (RFC 3986), printed back. Hosts are kept lower-case; IPv6
// literals keep their brackets in `host()`.

#include <optional>
#include <string>

namespace plat {

class Url {
 public:
  Url() = default;
  // Nothing when the text is not an absolute URL with a host.
  static std::optional<Url> parse(const std::string& text);
  // The scheme of any URL text, in lower case ("" when the text has none:
  // it must start with a letter and hold only letters, digits, "+", "-"
  // and "." before its ":"). No host is needed ("mailto:", "vivoruvi://auth").
  static std::string schemeOf(const std::string& text);
  // A reference resolved against this URL (absolute references replace it).
  // Every reference passes the same check as `parse`, relative or not: a
  // control character, a space or DEL refuses it (such a byte would change
  // what the request line says); bytes past ASCII are percent-encoded.
  std::optional<Url> resolve(const std::string& reference) const;

  const std::string& scheme() const { return scheme_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  bool hasUserInfo() const { return hasUserInfo_; }
  const std::string& host() const { return host_; }
  // The host without IPv6 brackets, for name resolution and certificates.
  std::string hostName() const;
  // The explicit port, or nothing.
  std::optional<int> explicitPort() const { return port_; }
  // The port, defaulting to 80 for http and 443 for https.
  int port() const;
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }
  bool hasQuery() const { return hasQuery_; }
  const std::string& fragment() const { return fragment_; }
  bool isSecure() const { return scheme_ == "https"; }

  // Path and query, as a request target ("/" for an empty path).
  std::string requestTarget() const;
  // "host" or "host:port" when the port is not the default.
  std::string authority() const;
  std::string absoluteString() const;
  // The same URL without user info and fragment.
  std::string absoluteStringWithoutUserInfo() const;

  bool operator==(const Url& o) const { return absoluteString() == o.absoluteString(); }

 private:
  std::string scheme_, user_, password_, host_, path_, query_, fragment_;
  std::optional<int> port_;
  bool hasUserInfo_ = false, hasQuery_ = false, hasFragment_ = false;
};

}  // namespace plat

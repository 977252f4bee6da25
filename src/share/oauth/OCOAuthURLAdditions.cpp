/*
 * URL helpers that work on the string as given rather than on a parsed URL. The authority ends at
 * the first "/", "?" or "#" after "://". The query helpers split and rejoin through
 * OCURLRequestParameter, so values come back decoded and are then escaped again. hostOfURL and
 * isIPAddress feed domainMatches.
 */
#include "share/oauth/OCOAuthURLAdditions.h"

#include <strings.h>

#include <vector>

namespace share::oauth {
namespace {

// Offset of what follows "scheme://authority", or npos without "://".
size_t afterAuthority(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string_view::npos;
  size_t end = url.find_first_of("/?#", scheme + 3);
  return end == std::string_view::npos ? url.size() : end;
}

}  // namespace

std::string absoluteNormalizedString(std::string_view url) {
  size_t rest = afterAuthority(url);
  // A path counts only when a "/" directly follows the authority. Text without "://" never has a
  // path, so it gets "/" unless it has a query.
  bool hasPath = rest != std::string_view::npos && rest < url.size() && url[rest] == '/';
  size_t q = url.find('?');
  // A "?" that ends the text is not a query: something must follow it.
  bool hasQuery = q != std::string_view::npos && q + 1 < url.size();
  if (!hasPath && !hasQuery) return std::string(url) + "/";
  return std::string(url);
}

std::string urlByRemovingQuery(std::string_view url) { return std::string(url.substr(0, url.find('?'))); }

std::string urlByAddingParameters(std::string_view url, const OCURLRequestParameters& parameters) {
  OCURLRequestParameters all;
  std::string base(url);
  // The pairs of an existing query come first, in their order. The result always gets a "?", even
  // when both lists are empty.
  if (size_t q = url.find('?'); q != std::string_view::npos) {
    all = OCURLRequestParameter::parametersFromString(url.substr(q + 1));
    base = std::string(url.substr(0, q));
  }
  all.insert(all.end(), parameters.begin(), parameters.end());
  return base + "?" + OCURLRequestParameter::parameterStringForParameters(all);
}

std::string urlByAddingParameterDictionary(std::string_view url, const OCParameterDictionary& dictionary) {
  size_t q = url.find('?');
  if (q == std::string_view::npos) {
    if (dictionary.empty()) return std::string(url);
    return std::string(url) + "?" + OCURLRequestParameter::parameterStringForDictionary(dictionary);
  }
  OCParameterDictionary merged = dictionary;
  // Query entries are written over the given ones, so the query wins on a shared name. The map
  // rewrites the whole query sorted by name.
  for (const auto& [name, value] : OCURLRequestParameter::parameterDictionaryFromString(url.substr(q + 1)))
    merged[name] = value;
  return std::string(url.substr(0, q)) + "?" + OCURLRequestParameter::parameterStringForDictionary(merged);
}

std::string hostOfURL(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return "";
  std::string_view authority = url.substr(scheme + 3, afterAuthority(url) - (scheme + 3));
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    return std::string(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
  }
  return std::string(authority.substr(0, authority.find(':')));
}

bool isIPAddress(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t pos = 0;
  for (;;) {
    size_t dot = text.find('.', pos);
    parts.push_back(text.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos));
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  if (parts.size() != 4) return false;
  for (auto part : parts) {
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      if (value > 254) return false;
    }
  }
  return true;
}

bool domainMatches(std::string_view url, std::string_view domain) {
  std::string host = hostOfURL(url);
  // A dotted-quad host matches only text identical to it.
  if (isIPAddress(host)) return host == domain;
  size_t h = host.size(), d = domain.size();
  if (d < h) {
    size_t at = host.find(domain);
    return at != std::string::npos && at + d == h;
  }
  // A domain one character longer than the host is compared without its first character, ignoring
  // case, over the host's length. For example, ".example.com" is compared against "example.com".
  if (d == h + 1) return strncasecmp(host.c_str(), std::string(domain.substr(1)).c_str(), h) == 0;
  return false;
}

}  // namespace share::oauth

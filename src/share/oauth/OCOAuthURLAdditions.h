#pragma once
// URL helpers of the OAuth layer. URLs are their absolute text here, kept as
// given: the signature base string needs scheme and host in their own case,
// which a parsed URL would lower. Pure, any thread.

#include <string>
#include <string_view>

#include "share/oauth/OCURLRequestParameter.h"

namespace share::oauth {

// The text as it is, with "/" appended only when it has neither path nor
// query ("http://example.com" → "http://example.com/").
std::string absoluteNormalizedString(std::string_view url);
// The text before the first "?".
std::string urlByRemovingQuery(std::string_view url);
// The query's pairs, then the given ones, as the new query.
std::string urlByAddingParameters(std::string_view url, const OCURLRequestParameters& parameters);
// The given entries under the query's (the query's value wins on a shared
// name); the URL itself when there is no query and nothing to add.
std::string urlByAddingParameterDictionary(std::string_view url, const OCParameterDictionary& dictionary);
// The host as written (no user, no port), "" when there is none.
std::string hostOfURL(std::string_view url);
// Four dot-separated decimal parts of at most 254 each (an empty part is 0).
bool isIPAddress(std::string_view text);
// Whether the URL's host lies in `domain` (".example.com" matches the host
// example.com, and "example.com" the host www.example.com).
bool domainMatches(std::string_view url, std::string_view domain);

}  // namespace share::oauth

#pragma once
// The Tumblr client's query text: its own escaping, reading and writing of
// "name=value" pairs, and the host names and paths of blogs.

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace tumblr {

// The value's text (a number's decimal text) percent-escaped as UTF-8 so
// that only letters, digits and "-._~" stay.
std::string TBEscapeValue(const plat::Value& value);

// Pairs split at "&" and "="; a piece that is not exactly one name, "=" and
// a value is dropped; both sides decoded ("+" stays "+"); a repeated name
// collects its values in an array, in order.
plat::Dictionary TBParseQuery(const std::string& text);

// Keys sorted without regard to case; an array gives one pair per element;
// both sides escaped with TBEscapeValue; joined with "&". Null values and
// empty keys give no pair.
std::string TBBuildQuery(const plat::Dictionary& parameters);

// A blog name without a dot is put under the blog domain (the setting
// "TumblrBlogDomain"); a name with a dot is a host name already. Nothing
// for an empty name.
std::optional<std::string> TBBlogHostName(const std::string& blogName);

// "blog/<host>/<subPath>", the host escaped as one path segment.
std::string TBBlogPath(const std::string& hostName, const std::string& subPath);

}  // namespace tumblr

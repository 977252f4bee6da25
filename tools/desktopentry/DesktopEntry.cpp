#include "desktopentry/DesktopEntry.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/net/Url.h"

namespace desktopentry {

namespace {

constexpr const char* kErrorDomain = "DesktopEntry";
constexpr const char* kExecField = "@VX_DESKTOP_EXEC@";
constexpr const char* kMimeTypesField = "@VX_DESKTOP_MIME_TYPES@";

// Characters that make an Exec argument need double quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// One Exec argument: quoted when it holds a reserved character, with `"`,
// `` ` ``, `$` and `\` escaped inside the quotes; `%` doubled either way, as
// a single one starts a field code.
std::string execArgument(const std::string& argument) {
  const bool quoted = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
  std::string out = quoted ? "\"" : "";
  for (char c : argument) {
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  return quoted ? out + "\"" : out;
}

// A string value: backslashes doubled, and the characters a line cannot
// hold written as escapes.
std::string stringValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

void addScheme(std::vector<std::string>& schemes, std::string scheme) {
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) schemes.push_back(std::move(scheme));
}

bool replaceOnce(std::string& text, const std::string& field, const std::string& value) {
  const size_t at = text.find(field);
  if (at == std::string::npos) return false;
  text.replace(at, field.size(), value);
  return true;
}

}  // namespace

std::string DesktopEntry::execValue(const std::string& program) {
  // GLib looks for the program under its name before it undoes `%%`, so it
  // would drop an entry whose program's path holds a `%`: such a path goes
  // as an argument of the shell, whose own path holds none.
  std::vector<std::string> argv{program};
  if (program.find('%') != std::string::npos) argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\"", program};
  std::string line;
  for (const auto& argument : argv) line += (line.empty() ? "" : " ") + execArgument(argument);
  return stringValue(line);
}

plat::Result<std::vector<std::string>> DesktopEntry::urlSchemes(const plat::Value& info,
                                                                const std::string& dropboxAppKey) {
  std::vector<std::string> candidates;
  const plat::Value& types = info["CFBundleURLTypes"];
  if (types.isArray())
    for (const auto& type : types.asArray()) {
      if (!type.isDictionary() || !type["CFBundleURLSchemes"].isArray()) continue;
      for (const auto& scheme : type["CFBundleURLSchemes"].asArray())
        if (scheme.isString()) candidates.push_back(scheme.asString());
    }
  if (!dropboxAppKey.empty()) candidates.push_back("db-" + dropboxAppKey);
  std::vector<std::string> schemes;
  for (const auto& candidate : candidates) {
    // A scheme is a letter, then letters, digits, "+", "-" or "."; nothing
    // else may reach the entry's list.
    if (candidate.empty() || plat::Url::schemeOf(candidate + ":").size() != candidate.size())
      return plat::Error::withDescription(kErrorDomain, 1, "\"" + candidate + "\" is not a URL scheme");
    addScheme(schemes, candidate);
  }
  return schemes;
}

plat::Result<std::string> DesktopEntry::fill(const std::string& entryTemplate, const plat::Value& info,
                                             const std::string& program, const std::string& dropboxAppKey) {
  const auto schemes = urlSchemes(info, dropboxAppKey);
  if (!schemes) return schemes.error();
  std::string mimeTypes;
  for (const auto& scheme : *schemes) mimeTypes += "x-scheme-handler/" + scheme + ";";
  std::string entry = entryTemplate;
  if (!replaceOnce(entry, kExecField, execValue(program)) || !replaceOnce(entry, kMimeTypesField, mimeTypes))
    return plat::Error::withDescription(kErrorDomain, 2, "the template lacks an Exec or MimeType field");
  return entry;
}

}  // namespace desktopentry

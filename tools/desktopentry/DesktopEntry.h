#pragma once
// The desktop entry of an installed program, written at install time from
// the entry's template, the bundle's info file and the program's installed
// path, so it always names the schemes of the bundle being installed. Every
// value goes in escaped as desktop entries want: Exec's program quoted and
// `%` doubled, then the whole line escaped as a string value.

#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace desktopentry {

class DesktopEntry {
 public:
  // What Exec holds before its field code: the command that starts
  // `program`.
  static std::string execValue(const std::string& program);
  // The bundle's URL schemes (CFBundleURLTypes' CFBundleURLSchemes, lower
  // case) and, with a Dropbox app key, "db-<key>", each once. An error names
  // one that is no URL scheme.
  static plat::Result<std::vector<std::string>> urlSchemes(const plat::Value& info, const std::string& dropboxAppKey);
  // `entryTemplate` with "@VX_DESKTOP_EXEC@" and "@VX_DESKTOP_MIME_TYPES@"
  // filled in.
  static plat::Result<std::string> fill(const std::string& entryTemplate, const plat::Value& info,
                                        const std::string& program, const std::string& dropboxAppKey);
};

}  // namespace desktopentry

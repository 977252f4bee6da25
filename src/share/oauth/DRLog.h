#pragma once
// The Dropbox client's levelled log: lines "[LABEL] message" on the console
// log, nothing below the minimum level (WARNING, fixed), and an optional
// callback that sees every line written. Any thread.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Format.h"

namespace share::oauth {

enum DRLogLevel : int {
  DRLogLevelInfo = 0,
  DRLogLevelAnalytics = 1,
  DRLogLevelWarning = 2,
  DRLogLevelError = 3,
  DRLogLevelFatal = 4,
};

// Gets the level, the prefixed format and the arguments of each line written.
using DRLogCallback =
    std::function<void(int level, const std::string& format, const std::vector<plat::FormatArg>& arguments)>;

inline constexpr int kDRLogMinimumLevel = DRLogLevelWarning;

// "INFO", "ANALYTICS", "WARNING", "ERROR", "FATAL"; "" for any other level.
const char* DRLogLevelLabel(int level);
void DRLogSetCallback(DRLogCallback callback);
void DRLogAtLevel(int level, const std::string& format, const std::vector<plat::FormatArg>& arguments);

template <typename... Args>
void DRLogInfoMessage(const std::string& format, const Args&... args) {
  DRLogAtLevel(DRLogLevelInfo, format, std::vector<plat::FormatArg>{plat::FormatArg(args)...});
}
template <typename... Args>
void DRLogWarningMessage(const std::string& format, const Args&... args) {
  DRLogAtLevel(DRLogLevelWarning, format, std::vector<plat::FormatArg>{plat::FormatArg(args)...});
}
template <typename... Args>
void DRLogErrorMessage(const std::string& format, const Args&... args) {
  DRLogAtLevel(DRLogLevelError, format, std::vector<plat::FormatArg>{plat::FormatArg(args)...});
}

// How a secret appears in a log line or a description: its name and its
// length only, "name[<N characters>]".
std::string DRSecretDescription(std::string_view name, std::string_view secret);

}  // namespace share::oauth

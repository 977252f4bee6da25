/*
 * Keeps the log callback behind a mutex. Each line at or above the minimum level goes first to the
 * console log, then to the callback.
 */
#include "share/oauth/DRLog.h"

#include <memory>
#include <mutex>

#include "platform/core/Log.h"

namespace share::oauth {
namespace {

std::mutex& callbackMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<DRLogCallback>& callbackSlot() {
  static std::shared_ptr<DRLogCallback> slot;
  return slot;
}

}  // namespace

const char* DRLogLevelLabel(int level) {
  switch (level) {
    case DRLogLevelInfo: return "INFO";
    case DRLogLevelAnalytics: return "ANALYTICS";
    case DRLogLevelWarning: return "WARNING";
    case DRLogLevelError: return "ERROR";
    case DRLogLevelFatal: return "FATAL";
    default: return "";
  }
}

void DRLogSetCallback(DRLogCallback callback) {
  std::lock_guard<std::mutex> lock(callbackMutex());
  // An empty function clears the slot. Holding the callback in a shared_ptr lets DRLogAtLevel copy
  // it and call it after the lock is released.
  callbackSlot() = callback ? std::make_shared<DRLogCallback>(std::move(callback)) : nullptr;
}

void DRLogAtLevel(int level, const std::string& format, const std::vector<plat::FormatArg>& arguments) {
  if (level < kDRLogMinimumLevel) return;
  const std::string prefixed = plat::format("[%@] ", DRLogLevelLabel(level)) + format;
  plat::Log::write(plat::formatArgs(prefixed, arguments));
  std::shared_ptr<DRLogCallback> callback;
  {
    std::lock_guard<std::mutex> lock(callbackMutex());
    callback = callbackSlot();
  }
  if (callback) (*callback)(level, prefixed, arguments);
}

std::string DRSecretDescription(std::string_view name, std::string_view secret) {
  // For example, the name "token" with a 4-character secret gives "token[<4 characters>]"; the
  // text of the secret is never formatted.
  return plat::format("%@[<%d characters>]", name, static_cast<int>(secret.size()));
}

}  // namespace share::oauth

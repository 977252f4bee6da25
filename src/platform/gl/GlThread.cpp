/*
 * Holds the installed check atomically; with none installed isGlThread answers true on every
 * thread.
 */
#include "platform/gl/GlThread.h"

#include <atomic>

namespace plat {

namespace {
std::atomic<GlThreadCheck> gCheck{nullptr};
}  // namespace

void setGlThreadCheck(GlThreadCheck check) { gCheck.store(check); }

bool isGlThread() {
  GlThreadCheck check = gCheck.load();
  return check == nullptr || check();
}

}  // namespace plat

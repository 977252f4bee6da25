#pragma once
// Short interface sounds, as the phone's system sounds: made from a file,
// played once, with an optional completion that runs on the main loop when
// the sound's duration has passed (heard or not). Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Result.h"

namespace plat {

using SystemSoundID = uint32_t;

class SystemSound {
 public:
  static Result<SystemSoundID> create(const std::string& path);
  // Plays from the start; a sound already playing plays again over itself.
  static void play(SystemSoundID id);
  static void addCompletion(SystemSoundID id, std::function<void(SystemSoundID)> completion);
  static void removeCompletion(SystemSoundID id);
  // Forgets the sound; its pending completion does not run.
  static void dispose(SystemSoundID id);
  static double duration(SystemSoundID id);
  static bool exists(SystemSoundID id);
};

}  // namespace plat

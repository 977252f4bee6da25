#pragma once
// The background music's player on this platform: the platform's music
// player (decoded with FFmpeg, heard through SDL2 when a device opens).

#include "app/VXMusicPlayer.h"

namespace app {

// Makes a player for `path`; null when the file is missing or undecodable.
std::unique_ptr<VXMusicPlayer> makePlatformMusicPlayer(const std::string& path);

}  // namespace app

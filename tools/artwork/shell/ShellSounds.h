#pragma once
// The shell's sounds, synthesised: the button tap "bt_music.wav" and the
// background music loop (written as WAV; the build encodes it to
// "music.mp3" with the ffmpeg program).

#include <string>

namespace artwork {

bool writeShellSounds(const std::string& dir, const std::string& musicWavPath);

}  // namespace artwork

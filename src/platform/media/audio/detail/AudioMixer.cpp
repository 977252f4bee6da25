#include "platform/media/audio/detail/AudioMixer.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/ShutdownOrder.h"
#include "platform/media/audio/AudioClip.h"
#include "platform/media/audio/detail/AlsaLog.h"

namespace plat::detail {

AudioMixer& AudioMixer::shared() {
  static AudioMixer* mixer = new AudioMixer();  // lives until exit; SDL's thread may still call it
  return *mixer;
}

void AudioMixer::openDevice() {
  if (tried_) return;
  tried_ = true;
  // Tests and CI stay silent unless asked otherwise.
  const char* mode = std::getenv("VEXLO_AUDIO");
  if (mode && std::strcmp(mode, "off") == 0) return;
  AlsaLog::install();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  // SDL's audio runs threads of its own from here on (a device watcher even
  // when no device opens); they end before the program does, and the order
  // says so if they do not.
  static auto closing =
      ShutdownOrder::shared().add(ShutdownStage::EndThreads, "sound closed", [] { AudioMixer::shared().close(); });
  static auto closed = ShutdownOrder::shared().check("the sound device", [] { return SDL_WasInit(SDL_INIT_AUDIO) != 0; });
  SDL_AudioSpec want{}, have{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioClip::kChannels;
  want.samples = 1024;
  want.callback = &AudioMixer::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return;
  SDL_PauseAudioDevice(device_, 0);
}

// The device is closed without the lock: closing waits for the mixing
// thread, whose callback takes it.
void AudioMixer::close() {
  uint32_t device = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tried_) return;
    device = device_;
    device_ = 0;
    voices_.clear();
  }
  if (device) SDL_CloseAudioDevice(device);
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioMixer::hasDevice() {
  std::lock_guard<std::mutex> lock(mutex_);
  openDevice();
  return device_ != 0;
}

uint64_t AudioMixer::start(std::shared_ptr<const AudioClip> clip, size_t startFrame, int loops, float volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  openDevice();
  uint64_t id = next_++;
  if (device_) voices_[id] = Voice{std::move(clip), startFrame, loops, volume};
  return id;
}

void AudioMixer::stop(uint64_t voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  voices_.erase(voice);
}

void AudioMixer::setVolume(uint64_t voice, float volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.volume = volume;
}

void AudioMixer::callback(void* self, uint8_t* stream, int len) {
  static_cast<AudioMixer*>(self)->mix(reinterpret_cast<float*>(stream), len / int(sizeof(float) * AudioClip::kChannels));
}

void AudioMixer::mix(float* out, int frames) {
  std::memset(out, 0, size_t(frames) * AudioClip::kChannels * sizeof(float));
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    const auto& s = v.clip->samples();
    size_t n = v.clip->frameCount();
    bool done = false;
    for (int f = 0; f < frames && !done; ++f) {
      if (v.frame >= n) {
        if (v.loops == 0) {
          done = true;
          break;
        }
        if (v.loops > 0) --v.loops;
        v.frame = 0;
      }
      out[f * 2] += s[v.frame * 2] * v.volume;
      out[f * 2 + 1] += s[v.frame * 2 + 1] * v.volume;
      ++v.frame;
    }
    it = done ? voices_.erase(it) : std::next(it);
  }
}

}  // namespace plat::detail

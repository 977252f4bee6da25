/*
 * Keeps each loaded sound in a process-wide table keyed by increasing ids. play starts a mixer
 * voice for it and schedules a main-loop call after the clip's duration, which runs whatever
 * completion is set when it fires. Voices and calls stay on the entry until dispose stops and
 * cancels them and erases it.
 */
#include "platform/media/audio/SystemSound.h"

#include <map>
#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/media/audio/AudioClip.h"
#include "platform/media/audio/detail/AudioMixer.h"

namespace plat {

namespace {

struct Sound {
  std::shared_ptr<AudioClip> clip;
  std::function<void(SystemSoundID)> completion;
  std::vector<DelayedCall> pending;
  std::vector<uint64_t> voices;
};

std::map<SystemSoundID, Sound>& sounds() {
  static std::map<SystemSoundID, Sound> table;
  return table;
}

SystemSoundID& nextId() {
  // Ids start at 4096 and only increase, so a disposed id is never reused.
  static SystemSoundID id = 4096;
  return id;
}

}  // namespace

Result<SystemSoundID> SystemSound::create(const std::string& path) {
  auto clip = VX_TRY(AudioClip::load(path));
  SystemSoundID id = nextId()++;
  sounds()[id].clip = clip;
  return id;
}

bool SystemSound::exists(SystemSoundID id) { return sounds().count(id) != 0; }

double SystemSound::duration(SystemSoundID id) {
  auto it = sounds().find(id);
  // Unknown ids report a duration of 0.
  return it == sounds().end() ? 0 : it->second.clip->duration();
}

void SystemSound::play(SystemSoundID id) {
  auto it = sounds().find(id);
  if (it == sounds().end()) return;
  Sound& s = it->second;
  // No loops, full volume, from frame 0; each play adds a voice of its own.
  s.voices.push_back(detail::AudioMixer::shared().start(s.clip, 0, 0, 1.0f));
  // Keyed by the table entry; dispose cancels it.
  s.pending.push_back(RunLoop::main().performAfter(s.clip->duration(), &s, [id] {
    auto it2 = sounds().find(id);
    if (it2 == sounds().end()) return;
    // Looked up when the call fires, so a completion added or removed after play still takes
    // effect.
    auto completion = it2->second.completion;
    if (completion) completion(id);
  }));
}

void SystemSound::addCompletion(SystemSoundID id, std::function<void(SystemSoundID)> completion) {
  auto it = sounds().find(id);
  if (it != sounds().end()) it->second.completion = std::move(completion);
}

void SystemSound::removeCompletion(SystemSoundID id) {
  auto it = sounds().find(id);
  if (it != sounds().end()) it->second.completion = nullptr;
}

void SystemSound::dispose(SystemSoundID id) {
  auto it = sounds().find(id);
  if (it == sounds().end()) return;
  for (auto& p : it->second.pending) p.cancel();
  for (auto v : it->second.voices) detail::AudioMixer::shared().stop(v);
  sounds().erase(it);
}

}  // namespace plat

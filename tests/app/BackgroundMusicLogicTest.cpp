/*
 * Drives VXBackgroundMusic with a fake player and the test loop's clock. The first play starts at
 * full volume; a pause fades out over timer ticks and then pauses; a play after a pause fades back
 * in; stop ends playback at once. Without a playable file, every call does nothing. The fake
 * writes each call into a PlayerState the fixture owns, so tests read volume, play state and call
 * counts directly, and the factory counts how many players were made.
 */
#include <gtest/gtest.h>

#include "app/VXBackgroundMusic.h"
#include "support/TestEnvironment.h"

namespace {

struct PlayerState {
  float volume = 0;
  int loops = 0;
  bool playing = false;
  bool prepared = false;
  int plays = 0, pauses = 0, stops = 0;
};

class FakePlayer final : public app::VXMusicPlayer {
 public:
  explicit FakePlayer(PlayerState* s) : s_(s) {}
  void prepareToPlay() override { s_->prepared = true; }
  float volume() const override { return s_->volume; }
  void setVolume(float v) override { s_->volume = v; }
  void setNumberOfLoops(int n) override { s_->loops = n; }
  void play() override {
    s_->playing = true;
    ++s_->plays;
  }
  void pause() override {
    s_->playing = false;
    ++s_->pauses;
  }
  void stop() override {
    s_->playing = false;
    ++s_->stops;
  }
  bool isPlaying() const override { return s_->playing; }

 private:
  PlayerState* s_;
};

class BackgroundMusicTest : public vxtest::VexloTest {
 protected:
  // Declared before music, so it is built first and destroyed last: players owned by music keep
  // writing to it until music is gone.
  PlayerState state;
  int made = 0;
  // The factory ignores the path it gets and counts each call in made.
  app::VXBackgroundMusic music{"/bundle/music.mp3", [this](const std::string&) {
                                 ++made;
                                 return std::make_unique<FakePlayer>(&state);
                               }};
  // One fade tick: each tick moves the volume by 1/30, so 15 ticks make 0.5 and 30 make the whole
  // way. The 1e-6 added to waits carries them past a tick that would otherwise land right on the
  // boundary.
  static constexpr double kStep = 1.0 / 30.0;
};

TEST_F(BackgroundMusicTest, FirstPlayStartsAtFullVolumeWithoutFade) {
  music.playMusic();
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(state.prepared);
  EXPECT_EQ(state.loops, -1);
  EXPECT_FLOAT_EQ(state.volume, 1.0f);
  EXPECT_TRUE(state.playing);
  EXPECT_FALSE(music.isFading());
  music.playMusic();  // already playing at full volume: nothing
  EXPECT_EQ(state.plays, 1);
  EXPECT_EQ(made, 1);
}

TEST_F(BackgroundMusicTest, PauseFadesOutInThirtyStepsThenPauses) {
  music.playMusic();
  music.pauseMusic();
  EXPECT_TRUE(music.isFading());
  loop().advance(15 * kStep + 1e-6);
  EXPECT_NEAR(state.volume, 0.5, 1e-5);
  EXPECT_TRUE(state.playing);
  loop().advance(16 * kStep);  // the last step may land on 0 one tick late
  EXPECT_EQ(state.volume, 0.0f);
  EXPECT_FALSE(state.playing);
  EXPECT_EQ(state.pauses, 1);
  EXPECT_FALSE(music.isFading());
  EXPECT_EQ(loop().pendingTimerCount(), 0u);

  // Paused at volume 0: a further pause does nothing.
  music.pauseMusic();
  EXPECT_FALSE(music.isFading());
  EXPECT_EQ(state.pauses, 1);
}

TEST_F(BackgroundMusicTest, PlayAfterPauseFadesInFromWherePaused) {
  music.playMusic();
  music.pauseMusic();
  // 1.1 seconds is past the 30 ticks of the fade-out, so the music is paused at volume 0.
  loop().advance(1.1);
  ASSERT_FALSE(state.playing);
  music.playMusic();
  EXPECT_TRUE(state.playing);
  EXPECT_EQ(state.volume, 0.0f);
  loop().advance(10 * kStep + 1e-6);
  // 10 ticks up from 0 make 10/30.
  EXPECT_NEAR(state.volume, 1.0 / 3.0, 1e-5);
  // 21 more ticks cover the remaining 20, plus one for a last step that lands a tick late.
  loop().advance(21 * kStep);
  EXPECT_EQ(state.volume, 1.0f);
  EXPECT_FALSE(music.isFading());
}

TEST_F(BackgroundMusicTest, PauseDuringFadeInTurnsIntoFadeOutFromCurrentVolume) {
  music.playMusic();
  music.pauseMusic();
  loop().advance(1.1);
  music.playMusic();
  loop().advance(9 * kStep + 1e-6);  // volume 0.3
  music.pauseMusic();
  loop().advance(kStep);
  EXPECT_NEAR(state.volume, 0.3 - kStep, 1e-5);  // down from where it was, not up
  loop().advance(9 * kStep);
  EXPECT_EQ(state.volume, 0.0f);
  EXPECT_FALSE(state.playing);
}

TEST_F(BackgroundMusicTest, StopStopsOutright) {
  music.playMusic();
  music.stopMusic();
  EXPECT_EQ(state.stops, 1);
  EXPECT_FALSE(state.playing);
}

TEST_F(BackgroundMusicTest, WithoutMusicFileEveryCallDoesNothing) {
  int attempts = 0;
  // Its factory returns no player, and with an empty path it is never called.
  app::VXBackgroundMusic silent{"", [&](const std::string&) -> std::unique_ptr<app::VXMusicPlayer> {
                                  ++attempts;
                                  return nullptr;
                                }};
  app::VXBackgroundMusic unreadable{"/missing/music.mp3", [&](const std::string&) -> std::unique_ptr<app::VXMusicPlayer> {
                                      ++attempts;
                                      return nullptr;
                                    }};
  // Play, pause, play and stop in turn must leave each one with no player and no fade.
  for (auto* m : {&silent, &unreadable}) {
    m->playMusic();
    m->pauseMusic();
    m->playMusic();
    m->stopMusic();
    EXPECT_EQ(m->player(), nullptr);
    EXPECT_FALSE(m->isFading());
  }
  EXPECT_EQ(attempts, 1);  // the empty path is never tried; the bad file once
  EXPECT_EQ(loop().pendingTimerCount(), 0u);  // no fade timer left running
}

}  // namespace

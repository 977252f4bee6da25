/*
 * Exercises the audio layer, with sound output switched off by the fixture's environment variable.
 * It covers decoding a clip from a WAV written on the fly and routing FFmpeg log messages into the
 * program log. It also checks timed completion of system sounds and music-player timekeeping on
 * the test loop's clock. In a child process, it checks that the shutdown order closes an opened
 * SDL device. Timing tests advance loop() instead of sleeping, so every duration is exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/core/Log.h"
#include "platform/core/ShutdownOrder.h"
#include "platform/media/audio/AudioClip.h"
#include "platform/media/audio/FFmpegLog.h"
#include "platform/media/audio/MusicPlayer.h"
#include "platform/media/audio/SystemSound.h"
#include "platform/media/audio/detail/AudioMixer.h"
#include "support/TestEnvironment.h"

using namespace plat;

namespace {

// A 16-bit mono WAV of a 440 Hz tone.
std::string writeWav(const std::string& path, double seconds, int rate = 22050) {
  // Samples of amplitude 8000 out of 32767, stored as raw int16 bytes one after another.
  int n = int(seconds * rate);
  std::string data;
  for (int i = 0; i < n; ++i) {
    int16_t s = int16_t(8000 * std::sin(2 * M_PI * 440 * i / rate));
    data.append(reinterpret_cast<const char*>(&s), 2);
  }
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  // A 44-byte header: the RIFF size is 36 plus the data bytes, then a 16-byte fmt chunk with PCM
  // (1), one channel, the rate, the byte rate rate*2 (44100 at 22050 Hz), block align 2 and 16
  // bits.
  std::string wav = "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
                    u32(rate * 2) + u16(2) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
  std::ofstream(path, std::ios::binary) << wav;
  return path;
}

class AudioTest : public vxtest::VexloTest {
 protected:
  // Runs before each test so no real device opens; the shutdown test removes it inside its child.
  void SetUp() override { setenv("VEXLO_AUDIO", "off", 1); }
  vxtest::TempDir dir;
};

TEST_F(AudioTest, ClipsDecodeToStereoAtTheMixRate) {
  auto clip = AudioClip::load(writeWav(dir.file("tone.wav"), 0.5));
  ASSERT_TRUE(clip) << clip.error().localizedDescription();
  EXPECT_NEAR((*clip)->duration(), 0.5, 0.01);
  // Samples are interleaved stereo, so a 0.5 s clip's frames appear twice in the sample count.
  EXPECT_EQ((*clip)->samples().size(), (*clip)->frameCount() * 2);
  float peak = 0;
  for (float s : (*clip)->samples()) peak = std::max(peak, std::fabs(s));
  // Mono spreads over both channels at -3 dB.
  EXPECT_NEAR(peak, 8000.0 / 32768.0 / std::sqrt(2.0), 0.01);
  // Text that is not audio and a path that does not exist both give an error result.
  std::ofstream(dir.file("junk.wav")) << "not a sound";
  EXPECT_FALSE(AudioClip::load(dir.file("junk.wav")));
  EXPECT_FALSE(AudioClip::load(dir.file("missing.wav")));
}

TEST_F(AudioTest, FFmpegWarningsGoThroughOurLog) {
  // Loading a clip installs the route, as every user of FFmpeg does.
  ASSERT_TRUE(AudioClip::load(writeWav(dir.file("tone.wav"), 0.1)));
  LogCapture log;
  // Warnings and errors come out with an "FFmpeg: " prefix, printf formatting applied and the
  // newline removed. The info-level line is dropped.
  av_log(nullptr, AV_LOG_WARNING, "Could not update timestamps for skipped samples.\n");
  av_log(nullptr, AV_LOG_ERROR, "broken %d\n", 7);
  av_log(nullptr, AV_LOG_INFO, "chatter\n");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"FFmpeg: Could not update timestamps for skipped samples.",
                                                   "FFmpeg: broken 7"}));
}

TEST_F(AudioTest, SystemSoundCompletesAfterItsDurationUnlessDisposed) {
  auto id = SystemSound::create(writeWav(dir.file("bt.wav"), 0.3));
  ASSERT_TRUE(id);
  int done = 0;
  SystemSound::addCompletion(*id, [&](SystemSoundID) { ++done; });
  // A 0.3 s sound: after 0.2 s no completion has run, and after 0.4 s exactly one has.
  SystemSound::play(*id);
  loop().advance(0.2);
  EXPECT_EQ(done, 0);
  loop().advance(0.2);
  EXPECT_EQ(done, 1);
  SystemSound::play(*id);
  // Disposing while playing cancels the pending completion and removes the ID.
  SystemSound::dispose(*id);
  loop().advance(1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(SystemSound::exists(*id));
}

struct Finish : MusicPlayerDelegate {
  int count = 0;
  void audioPlayerDidFinishPlaying(MusicPlayer&, bool ok) override { count += ok; }
};

TEST_F(AudioTest, MusicPlayerKeepsTimeAcrossPausesAndLoops) {
  // A 2 s silent clip with one extra loop gives 4 s of play in all.
  auto player = MusicPlayer::withClip(AudioClip::silence(2.0));
  auto f = std::make_shared<Finish>();
  player->setDelegate(f);
  player->setNumberOfLoops(1);  // two passes
  EXPECT_TRUE(player->play());
  loop().advance(1.5);
  EXPECT_NEAR(player->currentTime(), 1.5, 1e-9);
  // Pausing freezes currentTime however far the loop advances.
  player->pause();
  loop().advance(10);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(player->currentTime(), 1.5, 1e-9);
  player->play();
  loop().advance(1.0);
  EXPECT_NEAR(player->currentTime(), 0.5, 1e-9);  // in the second pass
  // So far 1.5 + 1.0 + 1.4 = 3.9 s of 4 have played, so no finish yet. The next 0.2 s crosses 4.0,
  // and the delegate hears it once with success.
  loop().advance(1.4);
  EXPECT_EQ(f->count, 0);
  loop().advance(0.2);
  EXPECT_EQ(f->count, 1);
  EXPECT_FALSE(player->isPlaying());
  // Minus one loops for ever: after 100 s it still plays and the delegate is not called again.
  player->setNumberOfLoops(-1);
  player->play();
  loop().advance(100);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(f->count, 1);
  // Volume is clamped to at most 1.
  player->setVolume(2);
  EXPECT_EQ(player->volume(), 1.0f);
  player->stop();
  EXPECT_EQ(player->currentTime(), 0);
}

// Once SDL's sound is open (its threads running), the program's shutdown
// order closes it, and says so when it did not. In a process of its own:
// the order runs once per process. SDL's "dummy" device plays unheard.
TEST_F(AudioTest, TheShutdownOrderClosesTheSoundDevice) {
  // The threadsafe style runs the child as a fresh run of the test binary. The child opens the
  // device through the shared mixer and runs the shutdown order. It prints anything reported as
  // still running and exits 0 only when that list is empty. The parent also requires "device
  // opened" on stderr.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("VEXLO_AUDIO");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const bool opened = detail::AudioMixer::shared().hasDevice();
        const auto stillRan = ShutdownOrder::shared().run();
        for (const auto& what : stillRan) std::fprintf(stderr, "still ran: %s\n", what.c_str());
        std::fprintf(stderr, "device %s\n", opened ? "opened" : "not opened");
        std::exit(stillRan.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "device opened");
}

}  // namespace

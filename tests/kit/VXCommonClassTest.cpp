/*
 * Tests the tip-sound gate and the screen lookups in kit. VXCommonClass::playTipSound plays
 * through a replaceable player and keeps a playing flag that drops any second sound until the
 * first one finishes or fails to start. setTipSoundPlayer returns the previous player, so each
 * test can put it back. The KitTest fixture records sounds and finishes them on request. The last
 * test checks VXScreenRouter against the fixture's navigation stack, and what it returns with no
 * router registered.
 */
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "kit/VXViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"

#include <cstdint>
#include <fstream>

using kit::VXCommonClass;

namespace {

class TipSoundTest : public vxtest::KitTest {};

TEST_F(TipSoundTest, ASecondSoundIsDroppedWhileTheFirstPlays) {
  VXCommonClass::playTipSound("bt_music.wav");
  // The flag is still set from the first call, so this sound is dropped and only one is recorded.
  VXCommonClass::playTipSound("bt_music.wav");
  EXPECT_EQ(playedSounds.size(), 1u);
  EXPECT_TRUE(VXCommonClass::isTipSoundPlaying());
  finishSounds();
  EXPECT_FALSE(VXCommonClass::isTipSoundPlaying());
  VXCommonClass::playTipSound("bt_music.wav");
  EXPECT_EQ(playedSounds.size(), 2u);
  finishSounds();
}

TEST_F(TipSoundTest, ASoundThatCannotPlayClearsItsFlag) {
  // A player that returns false could not start the sound, so the flag is cleared at once and
  // later calls are not blocked.
  auto previous = VXCommonClass::setTipSoundPlayer([](const std::string&, std::function<void()>) { return false; });
  VXCommonClass::playTipSound("bt_music.wav");
  EXPECT_FALSE(VXCommonClass::isTipSoundPlaying());
  VXCommonClass::playTipSound("no_such_sound.wav");  // missing from the bundle
  EXPECT_FALSE(VXCommonClass::isTipSoundPlaying());
  VXCommonClass::setTipSoundPlayer(previous);
  VXCommonClass::playTipSound("bt_music.wav");
  EXPECT_EQ(playedSounds.size(), 1u);  // later sounds still play
}

TEST_F(TipSoundTest, ThePlatformSoundOfAnUnreadableFileLeavesNoFlag) {
  auto recording = VXCommonClass::setTipSoundPlayer(nullptr);  // the platform's system sounds
  VXCommonClass::playTipSound("bt_music.wav");  // this bundle's stand-in is no real sound
  EXPECT_FALSE(VXCommonClass::isTipSoundPlaying());
  // Restoring the recording player keeps later tests on the fixture's recorded sounds.
  VXCommonClass::setTipSoundPlayer(recording);
}

// A 0.1 s mono 16-bit PCM WAV of silence.
void writeWav(const std::string& path) {
  const uint32_t rate = 8000, samples = 800, bytes = samples * 2;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  // The chunk tags are written as raw characters with no terminator.
  f << "RIFF";
  u32(36 + bytes);
  f << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f << "data";
  u32(bytes);
  f << std::string(bytes, '\0');
}

TEST_F(TipSoundTest, APlatformSoundClearsItsFlagWhenItHasPlayed) {
  vxtest::TempDir dir;
  writeWav(dir.file("tip.wav"));
  // The main bundle points at the temporary directory so "tip.wav" resolves; the previous bundle
  // is restored at the end.
  auto previousBundle = plat::Bundle::setMain(std::make_shared<plat::Bundle>(dir.path()));
  auto recording = VXCommonClass::setTipSoundPlayer(nullptr);
  VXCommonClass::playTipSound("tip.wav");
  EXPECT_TRUE(VXCommonClass::isTipSoundPlaying());
  // The 0.1 s sound has ended well before 0.5 s, and its completion clears the flag.
  loop().advance(0.5);
  EXPECT_FALSE(VXCommonClass::isTipSoundPlaying());
  VXCommonClass::setTipSoundPlayer(recording);
  plat::Bundle::setMain(previousBundle);
}

TEST_F(TipSoundTest, TopScreenComesFromTheRegisteredRouterOverTheDelegatesNavigation) {
  // With no navigation shown yet there is no top screen and the stack is empty.
  EXPECT_EQ(kit::VXScreenRouter::topScreen(), nullptr);
  EXPECT_TRUE(kit::VXScreenRouter::screensInStack().empty());
  auto root = std::make_shared<kit::VXViewController>();
  showNavigation(root);
  auto second = std::make_shared<plat::ViewController>();
  nav->pushViewController(second, false);
  loop().advance(0);
  EXPECT_EQ(kit::VXScreenRouter::topScreen(), second.get());
  EXPECT_TRUE(kit::VXScreenRouter::isOnTop(*second));
  EXPECT_FALSE(kit::VXScreenRouter::isOnTop(*root));
  EXPECT_EQ(kit::VXScreenRouter::topScreenAs<kit::VXViewController>(), nullptr) << "the top screen is of another kind";
  EXPECT_EQ(kit::VXScreenRouter::firstScreenInStack<kit::VXViewController>(), root.get());
  EXPECT_EQ(kit::VXScreenRouter::screensInStack().size(), 2u);
  // setShared returns the router it replaces, which is registered again right after the checks.
  kit::VXScreenRouter* registered = kit::VXScreenRouter::setShared(nullptr);
  EXPECT_EQ(kit::VXScreenRouter::topScreen(), nullptr) << "no router, no top screen";
  EXPECT_EQ(kit::VXScreenRouter::firstScreenInStack<kit::VXViewController>(), nullptr);
  kit::VXScreenRouter::setShared(registered);
  EXPECT_EQ(VXCommonClass::keyWindow(), window.get());
  EXPECT_TRUE(VXCommonClass::isTallScreen());
}

}  // namespace

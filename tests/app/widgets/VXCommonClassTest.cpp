/*
 * Tests VXCommonClass's tip-sound gate and its view lookups. The KitTest fixture records each
 * sound started and ends them when finishSounds is called. At most one tip sound plays at a time,
 * the flag clears when a sound ends or fails to start, and the top view controller comes from the
 * navigation shown through the fixture.
 */
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "app/widgets/VXCommonClass.h"
#include "platform/store/UserDefaults.h"

using app::VXCommonClass;

namespace {

class TipSoundTest : public vxtest::KitTest {};

TEST_F(TipSoundTest, ASecondSoundIsDroppedWhileTheFirstPlays) {
  VXCommonClass::playTipSound("bt_music.wav");
  VXCommonClass::playTipSound("bt_music.wav");
  // The second call, made while the first still plays, starts nothing.
  EXPECT_EQ(playedSounds.size(), 1u);
  EXPECT_TRUE(VXCommonClass::isTipSoundPlaying());
  finishSounds();
  EXPECT_FALSE(VXCommonClass::isTipSoundPlaying());
  VXCommonClass::playTipSound("bt_music.wav");
  EXPECT_EQ(playedSounds.size(), 2u);
  finishSounds();
}

TEST_F(TipSoundTest, ASoundThatCannotPlayClearsItsFlag) {
  // A player that returns false stands for a sound that cannot start. setTipSoundPlayer returns
  // the player it replaces, which is put back below.
  auto previous = VXCommonClass::setTipSoundPlayer([](const std::string&, std::function<void()>) { return false; });
  VXCommonClass::playTipSound("bt_music.wav");
  EXPECT_FALSE(VXCommonClass::isTipSoundPlaying());
  VXCommonClass::playTipSound("no_such_sound.wav");  // missing from the bundle
  EXPECT_FALSE(VXCommonClass::isTipSoundPlaying());
  VXCommonClass::setTipSoundPlayer(previous);
  VXCommonClass::playTipSound("bt_music.wav");
  // Only one sound is recorded, because the failing player recorded nothing.
  EXPECT_EQ(playedSounds.size(), 1u);  // later sounds still play
}

TEST_F(TipSoundTest, TopViewControllerComesFromTheDelegatesNavigation) {
  // Before any navigation is shown, there is no top view controller.
  EXPECT_EQ(VXCommonClass::topViewController(), nullptr);
  auto root = std::make_shared<plat::ViewController>();
  showNavigation(root);
  EXPECT_EQ(VXCommonClass::topViewController(), root.get());
  EXPECT_EQ(VXCommonClass::keyWindow(), window.get());
  EXPECT_TRUE(VXCommonClass::isTallScreen());
}

}  // namespace

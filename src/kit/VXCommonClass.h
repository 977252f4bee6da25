#pragma once
// Class-level helpers every screen uses: the display font and outline
// thickness for the user's language, image resizing, the slow-device test,
// the key window, the one-line modal alert, tip sounds and MD5 digests. The
// screen on top is the screen router's answer (VXScreenRouter.h).
//
// Main thread only; the process-wide caches are filled on first use and not
// locked.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Font.h"

namespace plat {
class Image;
class Window;
}  // namespace plat

namespace kit {

class VXCommonClass {
 public:
  VXCommonClass() = delete;

  // The display font at `size` × the language's size factor.
  static plat::Font getFontWithSize(double size);
  // The style is ignored.
  static plat::Font getFontWithSize(double size, int style);
  // The display font's name ("DoctorSoosBold", or "MarkerFelt-Thin" for
  // Japanese, Chinese and Russian); empty until `getFontWithSize` has run.
  static std::string getFontNameWithStyle(int style);
  // `thickness` scaled for the user's language.
  static double getBorderThickness(double thickness);

  // A new opaque image of width × height points at the source's scale; the
  // aspect ratio is not kept.
  static std::shared_ptr<plat::Image> resizeImage(const plat::Image& image, int width, int height);

  // Older, slower hardware models. Decided once from the machine's model
  // string.
  static bool isSlowDevice();

  // The application's key window, or null.
  static plat::Window* keyWindow();
  // Whether the main screen's current mode is exactly 640 × 1136 pixels.
  static bool isTallScreen();

  // Shows a modal alert with the title (none when empty), the message and a
  // close button.
  static void alertWithMessage(const std::string& message, const std::string& title);

  // Plays a bundle sound ("bt_music.wav") once, unless "soundOff" is set or a
  // tip sound is still playing.
  static void playTipSound(const std::string& name);
  // Plays the file at `path` and calls `done` when it has finished; false
  // (and no call) when it cannot play.
  using TipSoundPlayer = std::function<bool(const std::string& path, std::function<void()> done)>;
  // Replaces how tip sounds play (tests record them); returns the previous.
  static TipSoundPlayer setTipSoundPlayer(TipSoundPlayer player);
  static bool isTipSoundPlaying();

  // MD5 of the string's UTF-8 bytes as 32 lower-case hex digits.
  static std::string md5Hash(const std::string& text);

  // The tables behind the cached values, for a given language code or model.
  static std::string fontNameForLanguage(const std::string& language);
  static double fontFactorForLanguage(const std::string& language);
  static double borderFactorForLanguage(const std::string& language);
  static bool isSlowModel(const std::string& model);

  // The user's language: the first entry of the user default
  // "AppleLanguages", else the first preferred language of the system.
  static std::string userLanguage();
};

}  // namespace kit

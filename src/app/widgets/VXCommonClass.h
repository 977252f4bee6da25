#pragma once
// Class-level helpers every screen uses: the display font and outline
// thickness for the user's language, image resizing, the slow-device test,
// the screen on top, the one-line modal alert, tip sounds and MD5 digests.
//
// Main thread only; the process-wide caches are filled on first use and not
// locked.

#include <memory>
#include <string>

namespace plat {
class Image;
}

namespace app {

class VXCommonClass {
 public:
  VXCommonClass() = delete;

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

 private:
  friend class VXCommonClassCache;
};

}  // namespace app

#include "kit/VXCommonClass.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdio>
#include <optional>

#include "kit/VXCustomAlterView.h"
#include "platform/core/Digest.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/media/audio/SystemSound.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace {

// Process-wide caches, filled on first use; a language change shows at the
// next launch.
struct Caches {
  std::string fontName;  // empty until the first font request
  double fontFactor = 1.0;
  double borderFactor = 0;  // 0: not yet computed
  int slowDevice = 0;       // 0 untested, 1 slow, 2 not slow
  bool tipSoundPlaying = false;
};

Caches& caches() {
  static Caches c;
  return c;
}

bool isCJK(const std::string& language) {
  return language == "ja" || language == "zh-Hant" || language == "zh-Hans";
}

// The major version number after `prefix` ("iPhone10,1" gives 10), read in
// full; nullopt when there is no number there.
std::optional<long> majorVersion(const std::string& model, const std::string& prefix) {
  if (model.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  size_t i = prefix.size();
  if (i >= model.size() || !std::isdigit(static_cast<unsigned char>(model[i]))) return std::nullopt;
  long value = 0;
  for (; i < model.size() && std::isdigit(static_cast<unsigned char>(model[i])); ++i) {
    if (value > 100000) return value;  // far beyond any old model; stop before overflow
    value = value * 10 + (model[i] - '0');
  }
  return value;
}

}  // namespace

namespace kit {

std::string VXCommonClass::fontNameForLanguage(const std::string& language) {
  return isCJK(language) || language == "ru" ? "MarkerFelt-Thin" : "DoctorSoosBold";
}

double VXCommonClass::fontFactorForLanguage(const std::string& language) {
  return isCJK(language) || language == "ru" ? 0.85 : 1.0;
}

double VXCommonClass::borderFactorForLanguage(const std::string& language) {
  if (isCJK(language)) return 0.6;
  if (language == "ru") return 0.9;
  return 1.0;
}

bool VXCommonClass::isSlowModel(const std::string& model) {
  if (auto v = majorVersion(model, "iPhone")) return *v < 4;
  if (auto v = majorVersion(model, "iPod")) return *v < 5;
  if (auto v = majorVersion(model, "iPad")) return *v <= 1;
  return false;
}

std::string VXCommonClass::userLanguage() {
  if (auto languages = plat::UserDefaults::standard().arrayForKey("AppleLanguages")) {
    if (!languages->empty() && languages->front().isString()) return languages->front().asString();
  }
  auto preferred = plat::Bundle::preferredLanguages();
  return preferred.empty() ? std::string("en") : preferred.front();
}

plat::Font VXCommonClass::getFontWithSize(double size) {
  Caches& c = caches();
  if (c.fontName.empty()) {
    const std::string language = userLanguage();
    c.fontName = fontNameForLanguage(language);
    c.fontFactor = fontFactorForLanguage(language);
  }
  return plat::Font(c.fontName, size * c.fontFactor);
}

plat::Font VXCommonClass::getFontWithSize(double size, int) { return getFontWithSize(size); }

std::string VXCommonClass::getFontNameWithStyle(int) { return caches().fontName; }

double VXCommonClass::getBorderThickness(double thickness) {
  Caches& c = caches();
  if (c.borderFactor == 0) c.borderFactor = borderFactorForLanguage(userLanguage());
  return thickness * c.borderFactor;
}

bool VXCommonClass::isSlowDevice() {
  Caches& c = caches();
  if (c.slowDevice == 0) {
    struct utsname info {};
    const bool slow = uname(&info) == 0 && isSlowModel(info.machine);
    c.slowDevice = slow ? 1 : 2;
  }
  return c.slowDevice == 1;
}

plat::Window* VXCommonClass::keyWindow() { return plat::Application::shared().keyWindow(); }

bool VXCommonClass::isTallScreen() {
  return plat::Screen::main().currentModeSize() == plat::Size{640, 1136};
}


void VXCommonClass::alertWithMessage(const std::string& message, const std::string& title) {
  auto alert = VXCustomAlterView::create(title, message, /*isClose=*/true, {});
  alert->show();
}

namespace {

// The platform's system sounds: made from the file, played once; the
// completion removes itself, disposes of the sound and reports the end.
bool playSystemSound(const std::string& path, std::function<void()> done) {
  auto created = plat::SystemSound::create(path);
  if (!created) return false;
  const plat::SystemSoundID sound = *created;
  plat::SystemSound::addCompletion(sound, [done = std::move(done)](plat::SystemSoundID id) {
    auto finished = done;  // removing the completion destroys this closure
    plat::SystemSound::removeCompletion(id);
    plat::SystemSound::dispose(id);
    finished();
  });
  plat::SystemSound::play(sound);
  return true;
}

VXCommonClass::TipSoundPlayer& tipSoundPlayer() {
  static VXCommonClass::TipSoundPlayer player = playSystemSound;
  return player;
}

}  // namespace

VXCommonClass::TipSoundPlayer VXCommonClass::setTipSoundPlayer(TipSoundPlayer player) {
  TipSoundPlayer previous = std::move(tipSoundPlayer());
  tipSoundPlayer() = player ? std::move(player) : TipSoundPlayer(playSystemSound);
  return previous;
}

bool VXCommonClass::isTipSoundPlaying() { return caches().tipSoundPlaying; }

void VXCommonClass::playTipSound(const std::string& name) {
  Caches& c = caches();
  if (plat::UserDefaults::standard().boolForKey("soundOff") || c.tipSoundPlaying) return;
  c.tipSoundPlaying = true;
  const std::string path = plat::Bundle::main().pathForResource(name);
  // A sound that is missing or cannot play must not leave the flag set, or
  // every later tip sound would be dropped.
  if (path.empty() || !tipSoundPlayer()(path, [] { caches().tipSoundPlaying = false; })) {
    c.tipSoundPlaying = false;
  }
}

std::shared_ptr<plat::Image> VXCommonClass::resizeImage(const plat::Image& image, int width, int height) {
  plat::GraphicsContext ctx(plat::Size{static_cast<double>(width), static_cast<double>(height)}, image.scale(),
                            /*opaque=*/true);
  // The phone flipped its context and drew the bitmap into the flipped
  // space, which leaves the picture upright; our context is already y-down.
  ctx.setBlendMode(plat::BlendMode::Copy);
  ctx.drawImage(plat::Rect(0, 0, width, height), image);
  return ctx.makeImage();
}

std::string VXCommonClass::md5Hash(const std::string& text) { return plat::md5Hex(text); }

}  // namespace kit

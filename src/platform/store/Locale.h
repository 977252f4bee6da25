#pragma once
// The user's language, country and time zone. They come from the
// environment (VEXLO_LANGUAGES, LANGUAGE, LC_ALL, LANG; TZ or the system's
// zone) and the settings "LocaleLanguage", "LocaleCountry" and
// "LocaleTimeZone" override them when not empty.

#include <functional>
#include <optional>
#include <string>

namespace plat {

class Settings;

class Locale {
 public:
  using Environment = std::function<std::optional<std::string>(const std::string& name)>;

  // The process's environment and the shared settings; read afresh on each call.
  static Locale current();
  // From any environment and settings (may be null), with the zone the system
  // would report when TZ is not set.
  static Locale from(const Environment& environment, const Settings* settings, const std::string& systemTimeZone);
  // The zone named by /etc/timezone or the /etc/localtime link, else "UTC".
  static std::string systemTimeZoneName();

  // "en", "ja", "zh-Hans"...
  const std::string& language() const { return language_; }
  // Upper-case region code ("US"), empty when the environment names none.
  const std::string& countryCode() const { return country_; }
  // "en_US", or the language alone without a country.
  std::string identifier() const { return country_.empty() ? language_ : language_ + "_" + country_; }
  // An IANA zone name ("Europe/Paris"), "UTC" when unknown.
  const std::string& timeZoneName() const { return timeZone_; }

 private:
  std::string language_, country_, timeZone_;
};

}  // namespace plat

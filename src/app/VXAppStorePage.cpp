/*
 * Reads the store page settings afresh on each call. Nothing is cached, so a changed setting shows
 * up on the next call.
 */
#include "app/VXAppStorePage.h"

#include "platform/store/Settings.h"

namespace app {

std::string VXAppStorePage::appId() { return plat::Settings::shared().value("AppStoreId"); }

std::string VXAppStorePage::url() {
  // Uses appId(), so the link and the identifier always come from the same key.
  return "https://" + plat::Settings::shared().value("AppStoreWebHost") + "/app/id" + appId();
}

std::string VXAppStorePage::storeBadgeImageURL() { return plat::Settings::shared().value("MailStoreBadgeImageURL"); }

std::string VXAppStorePage::appIconImageURL() { return plat::Settings::shared().value("MailAppIconImageURL"); }

}  // namespace app

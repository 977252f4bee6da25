#pragma once
// Addresses of the application's store page and of the pictures the
// recommendation mail shows, from the settings ("AppStoreWebHost",
// "AppStoreId", "MailStoreBadgeImageURL", "MailAppIconImageURL").

#include <string>

namespace app {

struct VXAppStorePage {
  // "https://<host>/app/id<identifier>".
  static std::string url();
  static std::string appId();
  static std::string storeBadgeImageURL();
  static std::string appIconImageURL();
};

}  // namespace app

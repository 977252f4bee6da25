/*
 * Reads the store's two addresses from the shared settings at each call.
 */
#include "store/catalog/VXStoreSettings.h"

#include "platform/store/Settings.h"

namespace store {

namespace VXStoreSettings {

std::string contentServer() {
  // Each trailing slash is dropped, so "x//" becomes "x".
  std::string s = plat::Settings::shared().value("StoreContentServer");
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string releaseNotesLookupURL() { return plat::Settings::shared().value("ReleaseNotesLookupURL"); }

}  // namespace VXStoreSettings

}  // namespace store

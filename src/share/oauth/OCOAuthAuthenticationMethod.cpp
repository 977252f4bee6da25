/*
 * Chooses and builds the authentication method for an API. The configuration comes from the caller
 * or from the bundle's property list, and is searched for the first domain the sign-in URL
 * matches. The matched entry's settings go to the OAuth method, which is built in every case. The
 * base class also owns the repeating refresh timer.
 */
#include "share/oauth/OCOAuthAuthenticationMethod.h"

#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "platform/store/Bundle.h"
#include "platform/store/PropertyList.h"
#include "share/oauth/OCOAuthAPI.h"
#include "share/oauth/OCOAuthAuthenticationMethodOAuth.h"
#include "share/oauth/OCOAuthURLAdditions.h"

namespace share::oauth {
namespace {

constexpr const char* kOAuthMethodClass = "OCOAuthAuthenticationMethodOAuth";

plat::Value bundleConfiguration() {
  std::string path = plat::Bundle::main().pathForResource("oauthAutoConfig", "plist");
  // A missing or unreadable file gives an empty value, which is not a dictionary, so the OAuth
  // method is built with no configuration.
  if (path.empty()) return {};
  auto read = plat::readPropertyListFile(path);
  return read ? *read : plat::Value();
}

}  // namespace

std::shared_ptr<OCOAuthAuthenticationMethod> OCOAuthAuthenticationMethod::create(
    OCOAuthAPI& api, const std::string& url, std::optional<plat::Value> configurationFile) {
  const plat::Value file = configurationFile ? *configurationFile : bundleConfiguration();
  std::optional<plat::Value> configuration;
  if (file.isDictionary()) {
    for (const auto& [domain, entry] : file.asDictionary()) {
      if (!domainMatches(url, domain)) continue;
      const auto& preferred = entry["OCOAuthAuthenticationPreferredMethods"];
      std::string name = kOAuthMethodClass;
      if (preferred.isArray() && !preferred.asArray().empty() && preferred.asArray()[0].isString())
        name = preferred.asArray()[0].asString();
      // One class answers today; another name still reads its own entry.
      if (entry.contains(name)) configuration = entry[name];
      // The first matching domain ends the search, even when it holds no entry for the chosen
      // name.
      break;
    }
  }
  return OCOAuthAuthenticationMethodOAuth::create(api, configuration);
}

OCOAuthAuthenticationMethod::~OCOAuthAuthenticationMethod() {
  if (refreshTimer_) refreshTimer_->invalidate();
}

void OCOAuthAuthenticationMethod::authenticate() {
  throw plat::Exception("Not Implemented",
                        "All subclasses of OCOAuthAuthenticationMethod are required to implement -authenticate");
}

void OCOAuthAuthenticationMethod::setTokenRefreshInterval(double seconds) {
  // A running timer is kept, so a second call with another interval changes nothing.
  if (refreshTimer_ && refreshTimer_->isValid()) return;
  plat::RunLoop& loop = api_.loop() ? *api_.loop() : plat::RunLoop::main();
  // The timer holds only a weak reference, so it never keeps the method alive and does nothing
  // once the method is gone.
  std::weak_ptr<OCOAuthAuthenticationMethod> self = weakSelf();
  refreshTimer_ = loop.scheduleTimer(seconds, true, [self](plat::Timer&) {
    if (auto method = self.lock()) method->refreshAccessToken();
  });
}

}  // namespace share::oauth

#pragma once
// The platform's compose sheet for a social service. No social service is
// reachable here, so every service reports itself unavailable and no sheet
// is ever made; callers take their fallback road, as the phone's did for a
// user without an account. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace plat {

inline constexpr const char* kServiceTypeFacebook = "com.apple.social.facebook";
inline constexpr const char* kServiceTypeTwitter = "com.apple.social.twitter";

class SocialComposeViewController : public ViewController {
 public:
  // Whether the user can post to `serviceType`: never here.
  static bool isAvailableForServiceType(const std::string& serviceType);
  // A sheet for the service, or null when it is unavailable.
  static std::shared_ptr<SocialComposeViewController> composeViewControllerForServiceType(
      const std::string& serviceType);
};

}  // namespace plat

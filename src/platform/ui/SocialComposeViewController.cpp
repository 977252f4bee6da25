/*
 * Reports every service type as unavailable, so the factory always returns null and never
 * constructs a sheet.
 */
#include "platform/ui/SocialComposeViewController.h"

namespace plat {

bool SocialComposeViewController::isAvailableForServiceType(const std::string&) { return false; }

std::shared_ptr<SocialComposeViewController> SocialComposeViewController::composeViewControllerForServiceType(
    const std::string& serviceType) {
  if (!isAvailableForServiceType(serviceType)) return nullptr;
  return std::make_shared<SocialComposeViewController>();
}

}  // namespace plat

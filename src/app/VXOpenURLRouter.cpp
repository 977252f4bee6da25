/*
 * Hands each URL to the sharing service; a URL it gives no answer for counts as handled.
 */
#include "app/VXOpenURLRouter.h"

namespace app {

VXOpenURLRouter::VXOpenURLRouter(std::shared_ptr<share::SharingService> sharing) : sharing_(std::move(sharing)) {}

bool VXOpenURLRouter::openURL(const std::string& url) { return sharing_->handleOpenURL(url).value_or(true); }

}  // namespace app

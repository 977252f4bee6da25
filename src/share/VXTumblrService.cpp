/*
 * Wraps a Tumblr client held by reference, together with one share road built on that client at
 * construction. `start` copies the consumer key and secret from settings into the client, and
 * callback URLs go straight to the client.
 */
#include "share/VXTumblrService.h"

#include "platform/store/Settings.h"
#include "share/VXTumblrShareRoad.h"
#include "share/tumblr/TBAPIClient.h"

namespace share {

VXTumblrService::VXTumblrService(tumblr::TBAPIClient& client)
    : client_(client), road_(VXTumblrShareRoad::create(client)) {}

VXTumblrService::~VXTumblrService() = default;

// The same road is returned on every call.
std::shared_ptr<ShareUploadRoad> VXTumblrService::road() const { return road_; }

void VXTumblrService::start() {
  auto& settings = plat::Settings::shared();
  client_.setOAuthConsumerKey(settings.value("TumblrConsumerKey"));
  client_.setOAuthConsumerSecret(settings.value("TumblrConsumerSecret"));
}

bool VXTumblrService::handleOpenURL(const std::string& url) { return client_.handleOpenURL(url); }

}  // namespace share

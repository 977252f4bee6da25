#pragma once
// One photo service the share panel uploads to (Dropbox, Flickr, Tumblr),
// as the rest of the program reaches it: the tile it answers, the callback
// URLs the browser hands back to it, what it does at start-up and the road
// that uploads. Each service is registered once with the sharing service,
// which wires its road into the share object and routes its callbacks; a
// new service is one more class of this kind and one registration. Main
// thread.

#include <memory>
#include <string>
#include <vector>

#include "share/VXShareTarget.h"

namespace share {

class ShareUploadRoad;

class PhotoService {
 public:
  virtual ~PhotoService() = default;

  virtual VXShareTarget target() const = 0;
  // The starts of the callback URLs it takes ("db-"), compared with the
  // URL's text as it stands (case matters).
  virtual std::vector<std::string> callbackPrefixes() const = 0;
  // The answer the platform gets for one of its callback URLs.
  virtual bool handleOpenURL(const std::string& url) = 0;
  // The launch step: its session, keys, a check of a stored sign-in.
  virtual void start() = 0;
  virtual std::shared_ptr<ShareUploadRoad> road() const = 0;
};

}  // namespace share

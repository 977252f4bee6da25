#pragma once
// The sharing subsystem as the shell and the camera reach it: the share
// panel over the share object, and the registered photo services (Dropbox,
// Flickr, Tumblr), each wired into the share object as its tile's road.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "share/PhotoService.h"
#include "share/PhotoServiceRegistry.h"
#include "share/SharingService.h"

namespace tumblr {
class TBAPIClient;
}

namespace share {

class VXShareObject;
class VXSocialView;

class VXSharingService final : public SharingService {
 public:
  // Registers the photo services. `tumblrClient` (the process-wide one when
  // null) outlives the service.
  explicit VXSharingService(std::shared_ptr<VXShareObject> shareObject, tumblr::TBAPIClient* tumblrClient = nullptr);
  // Stops the roads' uploads and takes the roads off the share object.
  ~VXSharingService() override;

  void startServices() override;
  std::optional<bool> handleOpenURL(const std::string& url) override;
  void setCameraOnTop(std::function<bool()> cameraOnTop) override;

  // Fills the share object and lays a new share overlay over the key window
  // (nothing without one).
  void showSharePanel(const SharePhoto& photo) override;
  void cancelUploads() override;
  bool hasWorkUnderWay() const override;

  const std::shared_ptr<VXShareObject>& shareObject() const { return shareObject_; }
  // The overlay shown last, while it is on the window; for tests.
  std::shared_ptr<VXSocialView> overlay() const { return overlay_.lock(); }
  // The registered service of `target` (null when none), for tests.
  template <typename Service>
  Service* service(VXShareTarget target) const {
    for (const auto& s : registry_.services())
      if (s->target() == target) return dynamic_cast<Service*>(s.get());
    return nullptr;
  }

 private:
  // Adds the service and wires its road into the share object.
  void registerService(std::shared_ptr<PhotoService> service);

  std::shared_ptr<VXShareObject> shareObject_;
  std::weak_ptr<VXSocialView> overlay_;
  // Read by the services through a holder, so the shell can set it later.
  std::shared_ptr<std::function<bool()>> cameraOnTop_;
  PhotoServiceRegistry registry_;
};

}  // namespace share

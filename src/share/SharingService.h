#pragma once
// What the application shell needs of the sharing subsystem: starting the
// photo services at launch, handing their callback URLs back to them and
// showing the share panel. Which services exist, their prefixes and their
// sign-in state (the Flickr request and context the application delegate
// held on the phone) belong to sharing; the shell reaches them only through
// the calls here.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {
class Image;
}

namespace share {

// A photo handed from the result screen to the share panel: the reduced,
// watermarked copy, the pose it was taken with and the centred square
// ("x,y,d,d") that square-only services crop to.
struct SharePhoto {
  std::shared_ptr<plat::Image> image;
  std::string poseId;
  std::optional<std::string> pgpPath;
  std::string clipBounds;
};

class SharingService {
 public:
  virtual ~SharingService() = default;

  // The launch step of the photo services: Dropbox's session, Flickr's
  // check of a stored sign-in, Tumblr's consumer key.
  virtual void startServices() = 0;
  // A callback URL goes to the photo service whose prefix begins it: that
  // service's answer; none when no service takes such URLs (the shell
  // accepts and ignores those).
  virtual std::optional<bool> handleOpenURL(const std::string& url) = 0;
  // Whether the camera screen is on top, asked before a finished sign-in
  // resumes its share; the shell sets it (and clears it before it goes).
  virtual void setCameraOnTop(std::function<bool()> cameraOnTop) { (void)cameraOnTop; }

  // Fills the share object with the photo and shows the share panel.
  virtual void showSharePanel(const SharePhoto& photo) = 0;

  // Stops every road's upload or sign-in under way (each road's cancel);
  // the shell calls it first when the program ends. Main thread.
  virtual void cancelUploads() {}
  // Whether any road's upload or sign-in is under way. Main thread.
  virtual bool hasWorkUnderWay() const { return false; }
};

// The null object for tests and for shells built without sharing: no
// service starts, no callback is recognised, no panel shows.
class NullSharingService final : public SharingService {
 public:
  void startServices() override {}
  std::optional<bool> handleOpenURL(const std::string&) override { return std::nullopt; }
  void showSharePanel(const SharePhoto&) override {}
};

}  // namespace share

#pragma once
// An image view that shows the picture at an address: a "bundle://" name
// from the application bundle, any other address through the remote-image
// cache (memory, then disk, else a download into the disk cache, stopped at
// the cache's largest picture file). It shows its placeholder first, then
// the picture. Clips to its bounds and fills them, keeping the picture's
// aspect.
//
// Main thread only; the download's callbacks arrive on the main loop.

#include <memory>
#include <string>

#include "net/NetRequestCallbacks.h"
#include "platform/ui/ImageView.h"

namespace net {
class NetHTTPRequest;
}

class VXImageView : public plat::ImageView, public net::NetHTTPRequestDelegate {
 public:
  static constexpr double kTimeOut = 30.0;

  explicit VXImageView(const plat::Rect& frame = plat::Rect());
  ~VXImageView() override;

  const std::shared_ptr<plat::Image>& defaultImage() const { return defaultImage_; }
  void setDefaultImage(std::shared_ptr<plat::Image> image) { defaultImage_ = std::move(image); }

  // The same address with its picture shown does nothing; otherwise the
  // running load is dropped and the new address loaded. An empty address
  // shows the placeholder.
  void setUrlPath(const std::string& address);
  const std::string& urlPath() const { return urlPath_; }
  void reload();
  // Detaches the view from its running download; nothing lands in it afterwards.
  void stopLoading();
  bool isLoading() const { return request_ != nullptr; }

  // Receives the placeholder and then the loaded picture.
  virtual void setImage(std::shared_ptr<plat::Image> image);

 private:
  void didFinishDownload(net::NetHTTPRequest& request);
  void didFailDownload(net::NetHTTPRequest& request);
  void showPicture(std::shared_ptr<plat::Image> picture);
  std::shared_ptr<plat::Image> defaultImage_;
  std::string urlPath_;
  std::shared_ptr<net::NetHTTPRequest> request_;
  // The picture of `urlPath_` (not the placeholder) is shown.
  bool loaded_ = false;
};

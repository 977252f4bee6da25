#pragma once
// An image view that loads its picture from an address: a "bundle://" name
// from the application bundle, any other address through the remote-image
// cache. It shows its placeholder first, then the picture. This is the least
// the pose picker needs of the store's image view: until the store wires in
// its remote-image cache, remote addresses keep the placeholder.
//
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"

class VXImageView : public plat::ImageView {
 public:
  explicit VXImageView(const plat::Rect& frame = plat::Rect());

  const std::shared_ptr<plat::Image>& defaultImage() const { return defaultImage_; }
  void setDefaultImage(std::shared_ptr<plat::Image> image) { defaultImage_ = std::move(image); }

  // The same address with its picture shown does nothing; otherwise the
  // running load is dropped and the new address loaded. An empty address
  // shows the placeholder.
  void setUrlPath(const std::string& address);
  const std::string& urlPath() const { return urlPath_; }
  // Detaches the view from its running load; nothing lands in it afterwards.
  void stopLoading();
  bool isLoading() const { return loading_; }

  // Receives the placeholder and then the loaded picture.
  virtual void setImage(std::shared_ptr<plat::Image> image);

 private:
  std::shared_ptr<plat::Image> defaultImage_;
  std::string urlPath_;
  bool loaded_ = false;
  bool loading_ = false;
};

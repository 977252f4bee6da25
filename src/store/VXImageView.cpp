/*
 * Shows a picture by address, with a default picture in the meantime. setUrlPath resets the state
 * and calls reload, which serves bundle-prefixed addresses from the application bundle, then tries
 * the shared URL cache, and only then starts an asynchronous HTTP download into the cache's file
 * for that address. The finish and fail handlers show the result or keep what is shown, and both
 * end in stopLoading, which detaches and cancels the request; a new address and the destructor do
 * the same.
 */
#include "store/VXImageView.h"

#include <unistd.h>

#include "kit/VXBundleImage.h"
#include "net/NetHTTPRequest.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/catalog/VXDownloadFile.h"
#include "store/catalog/VXURLCache.h"

VXImageView::VXImageView(const plat::Rect& frame) : plat::ImageView(frame) {
  setClipsToBounds(true);
  setContentMode(plat::ContentMode::ScaleAspectFill);
}

VXImageView::~VXImageView() { stopLoading(); }

void VXImageView::setImage(std::shared_ptr<plat::Image> image) { plat::ImageView::setImage(std::move(image)); }

void VXImageView::setUrlPath(const std::string& address) {
  // Only a loaded picture of the same address is kept; a pending or failed load of that address
  // restarts.
  if (loaded_ && address == urlPath_) return;
  stopLoading();
  urlPath_ = address;
  loaded_ = false;
  if (!address.empty()) {
    reload();
  } else {
    setImage(defaultImage_);
  }
}

void VXImageView::reload() {
  if (urlPath_.empty()) return;
  auto& cache = store::VXURLCache::sharedCache();
  if (pose::VXStoreLayout::hasBundlePrefix(urlPath_)) {
    auto picture = kit::VXBundleImage::named(pose::VXStoreLayout::removeBundlePrefix(urlPath_));
    if (!picture) {
      setImage(defaultImage_);
      return;
    }
    showPicture(picture);
    // Bundle pictures go into the cache under their prefixed address.
    cache.storeImage(picture, urlPath_);
    return;
  }
  if (auto cached = cache.imageForURL(urlPath_)) {
    showPicture(std::move(cached));
    return;
  }
  setImage(defaultImage_);
  // The request holds the view weakly; a view nobody owns has no download.
  auto owner = weak_from_this().lock();
  if (!owner) return;
  // Aliasing constructor: the pointer shares the view's ownership while pointing at its delegate
  // base.
  std::shared_ptr<net::NetHTTPRequestDelegate> self(owner, static_cast<net::NetHTTPRequestDelegate*>(this));
  auto request = net::NetHTTPRequest::requestWithURL(urlPath_);
  request->setDelegate(self);
  request->setDownloadDestinationPath(cache.cachePathForURL(urlPath_));
  // The size cap makes an oversized picture fail with ResponseTooLarge, which didFailDownload
  // logs.
  request->setMaxDownloadSize(cache.maxFileBytes());
  request->setTimeOutSeconds(kTimeOut);
  request->setDidFinishSelector([](net::NetHTTPRequestDelegate& d, net::NetHTTPRequest& r) {
    static_cast<VXImageView&>(d).didFinishDownload(r);
  });
  request->setDidFailSelector([](net::NetHTTPRequestDelegate& d, net::NetHTTPRequest& r) {
    static_cast<VXImageView&>(d).didFailDownload(r);
  });
  request_ = request;
  request->startAsynchronous();
}

void VXImageView::didFinishDownload(net::NetHTTPRequest& request) {
  const std::string path = request.downloadDestinationPath();
  const int status = request.responseStatusCode();
  std::shared_ptr<plat::Image> picture;
  // A picture is shown only for a success status and a file that loads as an image.
  if (store::isSuccessStatus(status)) {
    if (auto loaded = plat::Image::load(path)) picture = *loaded;
  }
  if (picture) {
    showPicture(picture);
    store::VXURLCache::sharedCache().storeImage(picture, urlPath_);
  } else {
    // An error page or a broken picture is no cached picture: the next
    // showing asks the server again.
    ::unlink(path.c_str());
    // A picture already on screen stays; otherwise the default is shown.
    if (!this->image()) setImage(defaultImage_);
  }
  stopLoading();
}

void VXImageView::showPicture(std::shared_ptr<plat::Image> picture) {
  loaded_ = true;
  setImage(std::move(picture));
}

void VXImageView::didFailDownload(net::NetHTTPRequest& request) {
  // The request left no file; the log says why the picture stays away.
  const auto error = request.error();
  if (error && error->domain() == net::kNetHTTPRequestErrorDomain &&
      error->code() == long(net::NetRequestErrorCode::ResponseTooLarge)) {
    const auto url = request.url();
    plat::logf("VXImageView: the picture at %@ is larger than %@; the download was stopped.",
               url ? url->absoluteStringWithoutUserInfo() : urlPath_, plat::sizeInWords(request.maxDownloadSize()));
  }
  if (!image()) setImage(defaultImage_);
  stopLoading();
}

void VXImageView::stopLoading() {
  if (!request_) return;
  auto request = std::move(request_);
  // The delegate and selectors are cleared before cancelling, so the cancel cannot call back into
  // this view.
  request->setDelegate({});
  request->setDidFinishSelector(nullptr);
  request->setDidFailSelector(nullptr);
  request->setDownloadProgressDelegate({});
  if (!request->isFinished()) request->cancel();
}

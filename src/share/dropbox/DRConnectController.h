#pragma once
// The web sign-in screen: shows the service's sign-in pages, opens further
// pages of the web host as pushed screens, and hands the final redirect to
// the callback scheme to the application as an opened URL, then closes. It
// loads only https pages of the configured web host (setting
// "DropboxWebHost"); any other navigation is refused. Main thread.

#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace share::dropbox {

class DRSession;

class DRConnectController : public plat::ViewController,
                            public plat::WebViewDelegate,
                            public plat::AlertViewDelegate {
 public:
  static std::shared_ptr<DRConnectController> create(const std::string& url, plat::ViewController& rootController,
                                                     std::shared_ptr<DRSession> session);
  ~DRConnectController() override;

  void viewDidLoad() override;

  void loadRequest();
  // Hands `url` to the application as if the system had opened it.
  bool openUrl(const std::string& url);
  void cancelAnimated(bool animated);
  void cancel() { cancelAnimated(true); }
  void dismissAnimated(bool animated);
  void dismiss() { dismissAnimated(true); }

  const std::string& url() const { return url_; }
  bool hasLoaded() const { return hasLoaded_; }
  const std::shared_ptr<plat::WebView>& webView() const { return webView_; }
  const std::shared_ptr<plat::AlertView>& alertView() const { return alertView_; }

  // plat::WebViewDelegate
  bool shouldStartLoadWithRequest(plat::WebView& view, const plat::UrlRequest& request) override;
  void webViewDidStartLoad(plat::WebView& view) override;
  void webViewDidFinishLoad(plat::WebView& view) override;
  void didFailLoadWithError(plat::WebView& view, const plat::Error& error) override;
  // plat::AlertViewDelegate
  void alertViewClickedButtonAtIndex(plat::AlertView& alert, int index) override;

 private:
  DRConnectController(std::string url, plat::ViewController& rootController, std::shared_ptr<DRSession> session);
  void setAlertView(std::shared_ptr<plat::AlertView> alert);

  std::string url_;
  plat::ViewController* rootController_;  // presented this flow; outlives it
  std::shared_ptr<DRSession> session_;
  std::shared_ptr<plat::WebView> webView_;
  std::shared_ptr<plat::AlertView> alertView_;
  bool hasLoaded_ = false;
};

}  // namespace share::dropbox

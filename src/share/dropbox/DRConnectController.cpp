/*
 * A web sign-in screen whose web-view delegate decides every navigation. A redirect to the
 * session's app scheme goes to the application as an opened URL and closes the flow. App-store
 * links open outside and cancel, and only https pages of the web host load. A page with the same
 * path loads in place; any other is pushed as a new controller sharing the session and root. Load
 * errors raise an alert that the controller keeps until a button is tapped.
 */
#include "share/dropbox/DRConnectController.h"

#include "platform/core/Format.h"
#include "platform/net/UrlConnection.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "share/dropbox/DRConstants.h"
#include "share/dropbox/DRNetworkRequestDelegate.h"
#include "share/dropbox/DRSession.h"
#include "share/oauth/DRLog.h"
#include "share/oauth/DRQueryString.h"

namespace share::dropbox {
namespace oauth = share::oauth;
namespace {

constexpr const char* kDropboxAppIdentifier = "com.getdropbox.Dropbox";

std::string localized(const std::string& text) { return plat::Bundle::main().localizedString(text, ""); }

// The path of a URL text split at "/", the leading "/" as its own component.
std::vector<std::string> pathComponents(const plat::Url& url) {
  std::vector<std::string> out;
  const std::string& path = url.path();
  size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    out.push_back("/");
    pos = 1;
  }
  while (pos < path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    // Empty segments are dropped: "/a//b/" gives "/", "a", "b".
    if (slash > pos) out.push_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return out;
}

}  // namespace

std::shared_ptr<DRConnectController> DRConnectController::create(const std::string& url,
                                                                 plat::ViewController& rootController,
                                                                 std::shared_ptr<DRSession> session) {
  // The constructor is private because the controller calls `shared_from_this`, which needs a
  // shared owner.
  return std::shared_ptr<DRConnectController>(new DRConnectController(url, rootController, std::move(session)));
}

DRConnectController::DRConnectController(std::string url, plat::ViewController& rootController,
                                         std::shared_ptr<DRSession> session)
    : url_(std::move(url)), rootController_(&rootController), session_(std::move(session)) {
  setTitle("Dropbox");
}

DRConnectController::~DRConnectController() {
  if (webView_) {
    // Stopped and unhooked so the web view cannot call back into a destroyed controller.
    webView_->stopLoading();
    webView_->setDelegate({});
  }
}

void DRConnectController::viewDidLoad() {
  auto& v = *view();
  v.setBackgroundColor(plat::Color(241 / 255.0, 249 / 255.0, 1.0, 1.0));
  webView_ = std::make_shared<plat::WebView>(v.bounds());
  // Hidden until the first page finishes, when it fades in.
  webView_->setHidden(true);
  webView_->setDelegate(std::static_pointer_cast<DRConnectController>(shared_from_this()));
  v.addSubview(webView_);
  loadRequest();
}

void DRConnectController::loadRequest() {
  auto parsed = plat::Url::parse(url_);
  // A URL that does not parse loads nothing and leaves the screen blank.
  if (!parsed) return;
  plat::UrlRequest request(*parsed);
  // A timeout here comes back through `didFailLoadWithError` as the "connection lost" alert.
  request.timeoutInterval = 20.0;
  webView_->setConnectionOptions(session_->connectionOptions());
  webView_->loadRequest(request);
}

bool DRConnectController::shouldStartLoadWithRequest(plat::WebView&, const plat::UrlRequest& request) {
  const plat::Url& url = request.url;
  if (url.scheme() == session_->appScheme()) {
    // The error is logged only when the URL was handed off yet the session is still unlinked
    // afterwards.
    if (openUrl(url.absoluteString()) && !session_->isLinked())
      oauth::DRLogErrorMessage(
          "DropboxClient: credentials not saved. Make sure you call -[DRSession handleOpenUrl:] in your app "
          "delegate's application:openURL:sourceApplication:annotation: method");
    // Returning false keeps the web view from loading the callback URL itself.
    dismiss();
    return false;
  }
  if (url.scheme() == "itms-apps") {
    plat::Application::shared().openURL(url.absoluteString());
    // Cancelling also sends the cancel URL to the application.
    cancelAnimated(false);
    return false;
  }
  // Only the service's own sign-in pages, over TLS, may load here.
  if (url.scheme() != kDRProtocol || url.authority() != plat::Url::parse("https://" + DRWebHost())->authority()) {
    oauth::DRLogWarningMessage("DropboxClient: refused to load %@ in the sign-in screen", url.authority());
    return false;
  }
  auto own = plat::Url::parse(url_);
  // Paths are compared component by component, so a different query on the same path still loads
  // here.
  if (own && pathComponents(*own) == pathComponents(url)) return true;

  auto next = create(url.absoluteString(), *rootController_, session_);
  auto params = oauth::DRDictionaryWithQueryString(url.query());
  auto title = params.find("embed_title");
  // The new screen takes its title from the link's "embed_title" parameter, else keeps this one's.
  next->setTitle(title != params.end() ? title->second : this->title());
  // Without a navigation controller nothing is pushed, and the load is still refused.
  if (auto* nav = navigationController()) nav->pushViewController(next, true);
  return false;
}

void DRConnectController::webViewDidStartLoad(plat::WebView&) { DRNetworkRequestDelegate::started(); }

void DRConnectController::webViewDidFinishLoad(plat::WebView&) {
  webView_->setFrame(view()->bounds());
  // The first page fades in.
  if (webView_->isHidden()) {
    webView_->setAlpha(0);
    webView_->setHidden(false);
    auto shown = webView_;
    plat::View::animate(0.25, [shown] { shown->setAlpha(1); });
  }
  // Once any page has loaded, later errors get a plain OK alert instead of Retry.
  hasLoaded_ = true;
  DRNetworkRequestDelegate::stopped();
}

void DRConnectController::didFailLoadWithError(plat::WebView&, const plat::Error& error) {
  DRNetworkRequestDelegate::stopped();
  // Interrupted frame loads and cancelled requests end silently; the activity count was already
  // stopped above.
  if ((error.domain() == plat::kWebKitErrorDomain && error.code() == plat::kWebKitErrorFrameLoadInterrupted) ||
      (error.domain() == plat::kUrlErrorDomain && error.code() == plat::UrlErrorCancelled))
    return;
  oauth::DRLogWarningMessage("DropboxClient: error loading DRConnectController - %@", error);
  std::string title = "Unknown Error Occurred", message = "There was an error loading Dropbox. Please try again.";
  if (error.domain() == plat::kUrlErrorDomain) {
    // Code -1009 gets the no-connection text; timeouts and unreachable hosts get "connection
    // lost", and everything else the generic text.
    if (error.code() == -1009) {
      title = "No internet connection";
      message = "Try again once you have an internet connection.";
    } else if (error.code() == plat::UrlErrorTimedOut || error.code() == plat::UrlErrorCannotConnectToHost) {
      title = "Internet connection lost";
      message = "Please try again.";
    }
  }
  std::shared_ptr<plat::AlertView> alert;
  if (hasLoaded_)
    alert = std::make_shared<plat::AlertView>(localized(title), localized(message), std::weak_ptr<plat::AlertViewDelegate>(),
                                              localized("OK"));
  else
    alert = std::make_shared<plat::AlertView>(localized(title), localized(message),
                                              std::static_pointer_cast<DRConnectController>(shared_from_this()),
                                              localized("Cancel"), std::vector<std::string>{localized("Retry")});
  // Kept in `alertView_` so the alert outlives this call; the click handler releases it.
  setAlertView(alert);
  alert->show();
}

void DRConnectController::setAlertView(std::shared_ptr<plat::AlertView> alert) { alertView_ = std::move(alert); }

void DRConnectController::alertViewClickedButtonAtIndex(plat::AlertView& alert, int index) {
  // On the first screen, Cancel ends the whole flow; deeper in the stack it pops back one screen.
  // Any other button retries the load.
  if (index == alert.cancelButtonIndex()) {
    auto* nav = navigationController();
    if (!nav || nav->viewControllers().size() < 2)
      cancel();
    else
      nav->popViewController(true);
  } else {
    loadRequest();
  }
  alertView_.reset();
}

bool DRConnectController::openUrl(const std::string& url) {
  auto& app = plat::Application::shared();
  // Without an application delegate, the URL is logged as unhandled and dropped.
  if (!app.delegate()) {
    oauth::DRLogErrorMessage(
        "DropboxClient: app delegate does not implement application:openURL:sourceApplication:annotation:");
    return false;
  }
  // The shell decides what the URL does; the session refuses callbacks it
  // did not ask for, and the flow closes either way.
  (void)app.handleOpenURL(url, kDropboxAppIdentifier);
  return true;
}

void DRConnectController::cancelAnimated(bool animated) {
  // Keeps the controller alive through the dismissal so `session_` is still there for the cancel
  // URL.
  auto keep = shared_from_this();
  dismissAnimated(animated);
  // Builds "<app scheme>://1/cancel" from the session's scheme and the API version.
  openUrl(plat::format("%@://%@/cancel", session_->appScheme(), kDRAPIVersion));
}

void DRConnectController::dismissAnimated(bool animated) {
  if (webView_ && webView_->isLoading()) webView_->stopLoading();
  // Inside a navigation stack, the whole stack is dismissed instead of this screen alone.
  if (auto* nav = navigationController())
    nav->dismissViewController(animated);
  else
    dismissViewController(animated);
}

}  // namespace share::dropbox

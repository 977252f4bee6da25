#pragma once
// The least web view the sign-in screens need: it loads a page through the
// HTTP engine, shows the page's text, asks its delegate before every
// navigation (the first request and every redirect), and reports start,
// finish and failure with the URL error codes. It runs no scripts and
// answers no authentication challenge (a challenged load shows the reply it
// got). A navigation the delegate refuses ends the load with code 102 of
// "WebKitErrorDomain", as an interrupted frame load. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/net/HttpClientStream.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"
#include "platform/ui/View.h"

namespace plat {

class Label;
class UrlConnection;
class WebView;

inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr long kWebKitErrorFrameLoadInterrupted = 102;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool shouldStartLoadWithRequest(WebView& view, const UrlRequest& request) {
    (void)view, (void)request;
    return true;
  }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void didFailLoadWithError(WebView&, const Error&) {}
};

class WebView : public View {
 public:
  explicit WebView(const Rect& frame = Rect());
  ~WebView() override;

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  // Engine options of every load (trust anchors, proxy); TLS peers are
  // verified unless the options say otherwise.
  void setConnectionOptions(HttpStreamOptions options) { options_ = std::move(options); }

  void loadRequest(const UrlRequest& request);
  void stopLoading();
  bool isLoading() const { return connection_ != nullptr; }
  // The address and the text of the page shown.
  const std::optional<Url>& pageURL() const { return pageURL_; }
  const std::string& text() const { return text_; }
  // Scripts never run here: nothing comes back.
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script) {
    (void)script;
    return "";
  }

  void layoutSubviews() override;

 private:
  class Loader;
  void finished(const UrlResponse& response, const std::string& body);
  void failed(const Error& error);
  bool allow(const UrlRequest& request);

  std::weak_ptr<WebViewDelegate> delegate_;
  HttpStreamOptions options_;
  std::shared_ptr<UrlConnection> connection_;
  std::shared_ptr<Label> label_;
  std::optional<Url> pageURL_;
  std::string text_;
};

}  // namespace plat

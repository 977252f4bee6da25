/*
 * Loads one request at a time through a UrlConnection whose Loader runs on the main loop and keeps
 * the last response and its body; on finish the body becomes plain text in a multi-line label that
 * fills the view. The view's delegate is asked before the first request and each redirect, and
 * hears start, finish and failure. connection_ is set while a load runs and is cleared before the
 * delegate hears the end.
 */
#include "platform/ui/WebView.h"

#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"
#include "platform/ui/Label.h"

namespace plat {
namespace {

// The text of a page: tags and the contents of script and style elements
// dropped, runs of white space joined into one blank.
std::string pageText(const std::string& html) {
  std::string out;
  bool space = false;
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      // A tag opening with script or style skips to its closing tag, so the element's contents
      // never reach the text; the search below then skips that closing tag itself. With no closing
      // tag, the rest of the page is dropped.
      for (const char* skip : {"script", "style"}) {
        if (html.compare(i + 1, std::char_traits<char>::length(skip), skip) == 0) {
          size_t end = html.find(std::string("</") + skip, i);
          i = end == std::string::npos ? html.size() : end;
          break;
        }
      }
      size_t close = html.find('>', i);
      i = close == std::string::npos ? html.size() : close + 1;
      // A tag counts as white space: "a<br>b" gives "a b", while "<p>Hi</p>" gives "Hi", because
      // no blank is written before the first character or after the last.
      space = true;
      continue;
    }
    char c = html[i++];
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

}  // namespace

// Runs on the main loop; holds the view weakly so a closed screen's load
// ends quietly.
class WebView::Loader : public UrlConnectionDelegate {
 public:
  explicit Loader(std::weak_ptr<WebView> view) : view_(std::move(view)) {}
  std::optional<UrlRequest> willSendRequest(UrlConnection& c, const UrlRequest& request,
                                            const UrlResponse* redirect) override {
    // The first request was already put to the delegate by loadRequest, so only redirects are
    // asked here.
    if (!redirect) return request;
    auto view = view_.lock();
    if (!view || !view->allow(request)) {
      c.cancel();
      if (view)
        view->failed(Error::withDescription(kWebKitErrorDomain, kWebKitErrorFrameLoadInterrupted,
                                            "Frame load interrupted"));
      return std::nullopt;
    }
    return request;
  }
  // Declined: a load never waits for credentials nobody will give.
  void didReceiveAuthenticationChallenge(UrlConnection& c, const UrlAuthenticationChallenge&) override {
    c.continueWithoutCredential();
  }
  void didReceiveResponse(UrlConnection&, const UrlResponse& r) override {
    // Each response starts the body over, so only the data after the last response is kept.
    response_ = r;
    body_.clear();
  }
  void didReceiveData(UrlConnection&, const std::string& data) override { body_ += data; }
  void didFinishLoading(UrlConnection&) override {
    if (auto view = view_.lock()) view->finished(response_, body_);
  }
  void didFailWithError(UrlConnection&, const Error& e) override {
    if (auto view = view_.lock()) view->failed(e);
  }

 private:
  std::weak_ptr<WebView> view_;
  UrlResponse response_;
  std::string body_;
};

WebView::WebView(const Rect& frame) : View(frame), label_(std::make_shared<Label>(Rect(0, 0, frame.width(), frame.height()))) {
  label_->setNumberOfLines(0);
  addSubview(label_);
}

WebView::~WebView() {
  if (connection_) connection_->cancel();
}

void WebView::layoutSubviews() {
  View::layoutSubviews();
  label_->setFrame(Rect(0, 0, bounds().width(), bounds().height()));
}

bool WebView::allow(const UrlRequest& request) {
  auto d = delegate_.lock();
  return !d || d->shouldStartLoadWithRequest(*this, request);
}

void WebView::loadRequest(const UrlRequest& request) {
  // Checked before stopLoading, so a request the delegate refuses leaves a load in progress
  // running.
  if (!allow(request)) return;
  stopLoading();
  auto self = std::static_pointer_cast<WebView>(shared_from_this());
  if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
  connection_ = UrlConnection::create(request, std::make_shared<Loader>(self), &RunLoop::main(), options_);
  connection_->start();
}

void WebView::stopLoading() {
  // Moved out first, so connection_ is already empty when cancel runs.
  if (auto c = std::move(connection_)) c->cancel();
}

void WebView::finished(const UrlResponse& response, const std::string& body) {
  // Cleared before the delegate is told, so isLoading reads false in its callback, and a load the
  // callback starts is not cleared afterwards.
  connection_.reset();
  pageURL_ = response.url;
  text_ = pageText(body);
  label_->setText(text_);
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::failed(const Error& error) {
  connection_.reset();
  if (auto d = delegate_.lock()) d->didFailLoadWithError(*this, error);
}

}  // namespace plat

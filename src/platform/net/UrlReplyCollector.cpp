#include "platform/net/UrlReplyCollector.h"

#include "platform/net/UrlConnection.h"

namespace plat {

void UrlReplyCollector::didReceiveResponse(UrlConnection& connection, const UrlResponse& response) {
  response_ = response;
  if (body_.begin(response.expectedContentLength)) return;
  // Only a file body can fail to begin.
  connection.cancel();
  error_ = body_.error();
  done_ = true;
}

void UrlReplyCollector::didReceiveData(UrlConnection& connection, const std::string& data) {
  if (done_ || body_.append(data)) return;
  connection.cancel();
  error_ = body_.error();
  done_ = true;
}

void UrlReplyCollector::didFinishLoading(UrlConnection&) {
  body_.close();
  done_ = true;
}

void UrlReplyCollector::didFailWithError(UrlConnection&, const Error& error) {
  error_ = error;
  done_ = true;
}

}  // namespace plat

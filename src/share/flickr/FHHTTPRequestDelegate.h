#pragma once
// What an `FHHTTPRequest` tells its delegate, on the run loop that started
// the exchange. Every callback has a default that does nothing, so a
// delegate overrides what it needs. Counts are 64-bit: photo bodies may pass 4 GiB.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/HttpHeaders.h"
#include "platform/net/Url.h"

namespace share::flickr {

class FHHTTPRequest;

class FHHTTPRequestDelegate {
 public:
  virtual ~FHHTTPRequestDelegate() = default;
  // Once, when the response starts: its status, the final URL after
  // redirects and its header.
  virtual void didReceiveStatusCode(FHHTTPRequest&, unsigned statusCode, const plat::Url& url,
                                    const plat::HttpHeaders& responseHeader) {
    (void)statusCode, (void)url, (void)responseHeader;
  }
  // While the body goes out, and once more when the response starts.
  virtual void sentBytes(FHHTTPRequest&, uint64_t bytesSent, uint64_t total) { (void)bytesSent, (void)total; }
  // True makes every read go to `writeReceivedBytes` instead of the buffer.
  virtual bool streamsReceivedBytes() const { return false; }
  virtual void writeReceivedBytes(FHHTTPRequest&, const uint8_t* bytes, size_t size, uint64_t expectedTotal) {
    (void)bytes, (void)size, (void)expectedTotal;
  }
  // After every buffered read.
  virtual void receivedBytes(FHHTTPRequest&, uint64_t bytesReceived, uint64_t expectedTotal) {
    (void)bytesReceived, (void)expectedTotal;
  }
  virtual void httpRequestDidComplete(FHHTTPRequest&) {}
  // One of the error texts of FHHTTPRequest.h.
  virtual void didFailWithError(FHHTTPRequest&, const std::string& error) { (void)error; }
  virtual void httpRequestDidCancel(FHHTTPRequest&) {}
};

}  // namespace share::flickr

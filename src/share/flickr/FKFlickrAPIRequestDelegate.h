#pragma once
// What an `FKFlickrAPIRequest` reports, on the run loop it runs on. Every
// callback has a default that does nothing.

#include <cstdint>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Value.h"

namespace share::flickr {

class FKFlickrAPIRequest;

class FKFlickrAPIRequestDelegate {
 public:
  virtual ~FKFlickrAPIRequestDelegate() = default;
  // The reply's "rsp" element; its "stat" is "ok".
  virtual void didCompleteWithResponse(FKFlickrAPIRequest&, const plat::Dictionary& response) { (void)response; }
  virtual void didFailWithError(FKFlickrAPIRequest&, const plat::Error& error) { (void)error; }
  virtual void didObtainOAuthRequestToken(FKFlickrAPIRequest&, const std::string& token, const std::string& secret) {
    (void)token, (void)secret;
  }
  virtual void didObtainOAuthAccessToken(FKFlickrAPIRequest&, const std::string& token, const std::string& secret,
                                         const std::string& userFullName, const std::string& userName,
                                         const std::string& userNSID) {
    (void)token, (void)secret, (void)userFullName, (void)userName, (void)userNSID;
  }
  virtual void imageUploadSentBytes(FKFlickrAPIRequest&, uint64_t sentBytes, uint64_t totalBytes) {
    (void)sentBytes, (void)totalBytes;
  }
};

}  // namespace share::flickr

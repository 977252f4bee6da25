#pragma once
// Told when the service refuses a linked user's tokens (HTTP 401).

#include <string>

namespace share::dropbox {

class DRSession;

class DRSessionDelegate {
 public:
  virtual ~DRSessionDelegate() = default;
  virtual void sessionDidReceiveAuthorizationFailure(DRSession& session, const std::string& userId) = 0;
};

}  // namespace share::dropbox

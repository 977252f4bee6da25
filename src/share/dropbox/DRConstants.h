#pragma once
// Fixed values of the Dropbox client and its service hosts (settings, so the
// tests and the demo can point them at a loopback fake).

#include <string>

namespace share::dropbox {

inline constexpr const char* kDRAPIVersion = "1";
inline constexpr const char* kDRProtocol = "https";
inline constexpr const char* kDRSDKVersion = "1.3.9";
inline constexpr const char* kDRUnknownUserId = "unknown";
// The client's own errors; the codes are below or an HTTP status.
inline constexpr const char* kDRErrorDomain = "org.vexlo.DropboxClient.ErrorDomain";
enum DRErrorCode : long {
  DRErrorSizeMismatch = 1000,
  DRErrorFileNotFound = 1001,
  DRErrorFileWriteFailed = 1002,
  DRErrorIllegalFileType = 1003,
  DRErrorInvalidResponse = 1004,
};

std::string DRApiHost();
std::string DRContentHost();
std::string DRWebHost();

}  // namespace share::dropbox

namespace plat {
class Error;
}

namespace share::dropbox {
// Whether the service refused the user's tokens (HTTP 401): the one failure
// after which the account should be unlinked.
bool DRIsAuthorizationFailure(const plat::Error& error);
}  // namespace share::dropbox

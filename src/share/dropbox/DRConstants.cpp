/*
 * Reads the service hosts from settings on every call, so a changed setting applies to the next
 * request. It also tells whether an error is the client's own HTTP 401.
 */
#include "share/dropbox/DRConstants.h"

#include "platform/store/Settings.h"

namespace share::dropbox {

std::string DRApiHost() { return plat::Settings::shared().value("DropboxApiHost"); }
std::string DRContentHost() { return plat::Settings::shared().value("DropboxContentHost"); }
std::string DRWebHost() { return plat::Settings::shared().value("DropboxWebHost"); }

}  // namespace share::dropbox

#include "platform/core/Error.h"

namespace share::dropbox {

bool DRIsAuthorizationFailure(const plat::Error& error) {
  return error.domain() == kDRErrorDomain && error.code() == 401;
}

}  // namespace share::dropbox

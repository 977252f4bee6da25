#include "store/catalog/VXStoreFailure.h"

#include "net/NetHTTPRequest.h"
#include "net/Reachability.h"
#include "platform/core/Error.h"
#include "store/catalog/VXStoreText.h"

namespace store {

std::string storeFailureText(VXStoreFailure failure) {
  switch (failure) {
    case VXStoreFailure::Missing: return kFileDoesNotExist;
    case VXStoreFailure::Unreadable: return storeText("The store could not be read");
    case VXStoreFailure::Unpack: return storeText("The pack could not be unpacked");
    case VXStoreFailure::Connection: return storeText("No connection");
    case VXStoreFailure::Unreachable: return storeText("The store could not be reached");
  }
  return kFileDoesNotExist;
}

VXStoreFailure answerFailure(int status) {
  if (status == 404 || status == 410 || (status >= 200 && status < 300)) return VXStoreFailure::Missing;
  return VXStoreFailure::Unreadable;
}

std::string requestFailureText(const plat::Error* error, net::Reachability& reachability) {
  if (!error) return storeFailureText(VXStoreFailure::Missing);
  const bool network = error->domain() == net::kNetHTTPRequestErrorDomain &&
                       (error->code() == long(net::NetRequestErrorCode::ConnectionFailure) ||
                        error->code() == long(net::NetRequestErrorCode::RequestTimedOut));
  if (!network) return error->localizedDescription();
  // Asked only once a request failed: reading the interfaces costs a
  // system call, which a failure can afford.
  const bool offline = reachability.internetConnectionStatus() == net::NetworkStatus::NotReachable;
  return storeFailureText(offline ? VXStoreFailure::Connection : VXStoreFailure::Unreachable);
}

std::string requestFailureText(const plat::Error* error) {
  return requestFailureText(error, net::Reachability::sharedReachability());
}

}  // namespace store

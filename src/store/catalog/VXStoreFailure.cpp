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
    case VXStoreFailure::Stopped: return storeText("The download stopped. Try again.");
  }
  return kFileDoesNotExist;
}

VXStoreFailure answerFailure(int status) {
  if (status == 404 || status == 410 || (status >= 200 && status < 300)) return VXStoreFailure::Missing;
  return VXStoreFailure::Unreadable;
}

std::string requestFailureText(const net::NetHTTPRequest& request, net::Reachability& reachability) {
  const auto error = request.error();
  if (!error) return storeFailureText(VXStoreFailure::Missing);
  const bool network = error->domain() == net::kNetHTTPRequestErrorDomain &&
                       (error->code() == long(net::NetRequestErrorCode::ConnectionFailure) ||
                        error->code() == long(net::NetRequestErrorCode::RequestTimedOut));
  if (!network) return error->localizedDescription();
  // Asked only once a request failed: reading the interfaces costs a
  // system call, which a failure can afford.
  if (reachability.internetConnectionStatus() == net::NetworkStatus::NotReachable)
    return storeFailureText(VXStoreFailure::Connection);
  return storeFailureText(request.responseStatusCode() != 0 ? VXStoreFailure::Stopped : VXStoreFailure::Unreachable);
}

std::string requestFailureText(const net::NetHTTPRequest& request) {
  return requestFailureText(request, net::Reachability::sharedReachability());
}

}  // namespace store

#include "store/catalog/VXStoreFailure.h"

#include "net/NetHTTPRequest.h"
#include "platform/core/Error.h"
#include "store/catalog/VXStoreText.h"

namespace store {

std::string storeFailureText(VXStoreFailure failure) {
  switch (failure) {
    case VXStoreFailure::Missing: return kFileDoesNotExist;
    case VXStoreFailure::Unreadable: return storeText("The store could not be read");
    case VXStoreFailure::Unpack: return storeText("The pack could not be unpacked");
    case VXStoreFailure::Connection: return storeText("No connection");
  }
  return kFileDoesNotExist;
}

VXStoreFailure answerFailure(int status) {
  if (status == 404 || status == 410 || (status >= 200 && status < 300)) return VXStoreFailure::Missing;
  return VXStoreFailure::Unreadable;
}

std::string requestFailureText(const plat::Error* error) {
  if (!error) return storeFailureText(VXStoreFailure::Missing);
  const bool network = error->domain() == net::kNetHTTPRequestErrorDomain &&
                       (error->code() == long(net::NetRequestErrorCode::ConnectionFailure) ||
                        error->code() == long(net::NetRequestErrorCode::RequestTimedOut));
  return network ? storeFailureText(VXStoreFailure::Connection) : error->localizedDescription();
}

}  // namespace store

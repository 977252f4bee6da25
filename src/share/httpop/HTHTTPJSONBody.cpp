/*
 * Keeps JSON text under a mutex, since the network thread may drop it while another thread reads
 * it. Streams copy the text when built, and once loading finishes the text is emptied, after which
 * length reads 0 and a new stream is empty.
 */
#include "share/httpop/HTHTTPJSONBody.h"

#include "net/JsonCoder.h"
#include "platform/net/HttpBodySource.h"
#include "share/httpop/detail/ErrorLog.h"

namespace httpop {

std::shared_ptr<HTHTTPJSONBody> HTHTTPJSONBody::withJSONObject(const plat::Value& object) {
  net::JsonCoder coder;
  auto text = coder.stringWithObject(object);
  // Failure is logged and yields an empty body instead of a null pointer, so callers always get a
  // body.
  if (!text) {
    detail::logError(__FILE__, __LINE__, text.error().localizedDescription());
    return withData("");
  }
  return withData(*text);
}

std::string HTHTTPJSONBody::requestData() const {
  // Returns a copy under the lock, so the caller's bytes survive a later clear.
  std::lock_guard<std::mutex> lock(mutex_);
  return requestData_;
}

std::shared_ptr<plat::HttpBodySource> HTHTTPJSONBody::httpInputStream() {
  std::string bytes = requestData();
  return plat::HttpBodySource::fromData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Network thread. The bytes are not needed once the request has completed.
void HTHTTPJSONBody::httpOperationDidFinishLoading(HTHTTPOperation&) {
  // clear alone keeps the capacity; shrink_to_fit asks for it to be released too.
  std::lock_guard<std::mutex> lock(mutex_);
  requestData_.clear();
  requestData_.shrink_to_fit();
}

}  // namespace httpop

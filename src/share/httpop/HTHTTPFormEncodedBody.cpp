/*
 * Encodes the dictionary afresh on every call, so editing it after a stream was built changes only
 * later streams.
 */
#include "share/httpop/HTHTTPFormEncodedBody.h"

#include "platform/net/HttpBodySource.h"
#include "share/httpop/HTURLEncoding.h"

namespace httpop {

std::string HTHTTPFormEncodedBody::requestData() const { return HTURLEncoding::formEncodedDictionary(dictionary_); }

// The encoded text is copied into the byte vector, so the stream does not depend on this object's
// later state.
std::shared_ptr<plat::HttpBodySource> HTHTTPFormEncodedBody::httpInputStream() {
  std::string bytes = requestData();
  return plat::HttpBodySource::fromData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace httpop

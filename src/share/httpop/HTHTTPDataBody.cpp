/*
 * Each stream gets its own copy of the bytes, so a later setData never changes a stream already
 * built.
 */
#include "share/httpop/HTHTTPDataBody.h"

#include "platform/net/HttpBodySource.h"

namespace httpop {

std::shared_ptr<plat::HttpBodySource> HTHTTPDataBody::httpInputStream() {
  return plat::HttpBodySource::fromData(std::vector<uint8_t>(data_.begin(), data_.end()));
}

}  // namespace httpop

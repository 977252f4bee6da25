#pragma once
// A request body of an HTTP operation: a fresh stream over the body for
// each attempt, its type and its length. A body also hears the operation's
// steps (it is a delegate too).

#include <cstdint>
#include <memory>
#include <string>

#include "share/httpop/HTHTTPOperationDelegate.h"

namespace plat {
class HttpBodySource;
}

namespace httpop {

class HTHTTPRequestBody : public HTHTTPOperationDelegate {
 public:
  // A new stream from the first byte; the operation asks again whenever the
  // connection must send the body anew. Read on the connection's thread.
  virtual std::shared_ptr<plat::HttpBodySource> httpInputStream() = 0;
  // Sent as "Content-Type" unless the caller set one; empty means
  // "application/octet-stream".
  virtual std::string httpContentType() const = 0;
  // Sent as "Content-Length" when above 0; -1 when unknown.
  virtual int64_t httpContentLength() = 0;
};

}  // namespace httpop

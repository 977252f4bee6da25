#pragma once
// The head of a response that `UrlConnection` delivers.

#include <cstdint>
#include <string>

#include "platform/net/HttpHeaders.h"
#include "platform/net/Url.h"

namespace plat {

struct UrlResponse {
  Url url;
  int statusCode = 0;
  HttpHeaders headers;
  // "Content-Length", or -1 when unknown.
  int64_t expectedContentLength = -1;
  // The media type of "Content-Type" without parameters, lower-case.
  std::string mimeType() const;
};

}  // namespace plat

/*
 * Holds a byte string and a content type, both replaceable after construction. The length is the
 * current byte count, and every call for a stream copies the bytes as they stand at that moment,
 * so length and stream agree only if nothing is set between the two calls.
 */
#pragma once
// A request body of bytes in memory.

#include <memory>
#include <string>

#include "share/httpop/HTHTTPRequestBody.h"

namespace httpop {

class HTHTTPDataBody : public HTHTTPRequestBody {
 public:
  HTHTTPDataBody(std::string data, std::string contentType) : data_(std::move(data)), contentType_(std::move(contentType)) {}
  // With no type given, httpContentType returns an empty string.
  static std::shared_ptr<HTHTTPDataBody> withData(std::string data, std::string contentType = "") {
    return std::make_shared<HTHTTPDataBody>(std::move(data), std::move(contentType));
  }

  const std::string& data() const { return data_; }
  void setData(std::string data) { data_ = std::move(data); }
  void setHttpContentType(std::string type) { contentType_ = std::move(type); }

  std::shared_ptr<plat::HttpBodySource> httpInputStream() override;
  std::string httpContentType() const override { return contentType_; }
  int64_t httpContentLength() override { return static_cast<int64_t>(data_.size()); }

 private:
  std::string data_;
  std::string contentType_;
};

}  // namespace httpop

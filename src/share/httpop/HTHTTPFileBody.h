#pragma once
// A request body read from a file as it is sent. A file that cannot be
// opened fails the request rather than sending it without its body.

#include <memory>
#include <string>

#include "share/httpop/HTHTTPRequestBody.h"

namespace httpop {

class HTHTTPFileBody : public HTHTTPRequestBody {
 public:
  HTHTTPFileBody(std::string filePath, std::string contentType)
      : filePath_(std::move(filePath)), contentType_(std::move(contentType)) {}
  static std::shared_ptr<HTHTTPFileBody> withFilePath(std::string filePath, std::string contentType = "") {
    return std::make_shared<HTHTTPFileBody>(std::move(filePath), std::move(contentType));
  }

  const std::string& filePath() const { return filePath_; }
  void setFilePath(std::string path) { filePath_ = std::move(path); }
  void setHttpContentType(std::string type) { contentType_ = std::move(type); }

  std::shared_ptr<plat::HttpBodySource> httpInputStream() override;
  std::string httpContentType() const override { return contentType_; }
  // The file's size; -1 without a path or when the size cannot be read (logged).
  int64_t httpContentLength() override;

 private:
  std::string filePath_;
  std::string contentType_;
};

}  // namespace httpop

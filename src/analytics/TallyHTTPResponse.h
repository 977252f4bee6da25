#pragma once
// The outcome of one analytics HTTP task: status, body, header fields with
// lower-cased names, and the error (the connection's, or the one made for a
// bad status). It can be stored to a property-list file in the client's
// files folder and read back.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace plat {
struct UrlResponse;
}

namespace analytics {

class TallyHTTPResponse {
 public:
  TallyHTTPResponse() = default;
  // Without a response, status, headers and body stay empty.
  TallyHTTPResponse(const plat::UrlResponse* response, std::string body, std::optional<plat::Error> error);
  TallyHTTPResponse(std::string body, int32_t statusCode, std::map<std::string, std::string> headers,
                    std::optional<plat::Error> error);

  const std::string& body() const { return body_; }
  int32_t statusCode() const { return statusCode_; }
  const std::map<std::string, std::string>& headers() const { return headers_; }
  const std::optional<plat::Error>& error() const { return error_; }

  // 200 to 399. The task's own success test is narrower (2xx).
  bool isSuccess() const { return statusCode_ >= 200 && statusCode_ <= 399; }
  bool isError() const { return !isSuccess(); }
  // "status:%ld error:%@ body:%@".
  std::string description() const;

  // Writes the file atomically; its path, or none when it could not be written.
  std::optional<std::string> saveToDisk(double secondsSince1970) const;
  // A missing or unreadable file gives status 0 and no body.
  static TallyHTTPResponse readFromURL(const std::string& path);
  // "<files folder>/tallyResponse<seconds>".
  static std::string filePath(int64_t seconds);

 private:
  std::string body_;
  int32_t statusCode_ = 0;
  std::map<std::string, std::string> headers_;
  std::optional<plat::Error> error_;
};

}  // namespace analytics

#pragma once
// A JSON request body. Its bytes are dropped once the request has loaded.

#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Value.h"
#include "share/httpop/HTHTTPRequestBody.h"

namespace httpop {

class HTHTTPJSONBody : public HTHTTPRequestBody {
 public:
  explicit HTHTTPJSONBody(std::string requestData) : requestData_(std::move(requestData)) {}
  static std::shared_ptr<HTHTTPJSONBody> withData(std::string bytes) {
    return std::make_shared<HTHTTPJSONBody>(std::move(bytes));
  }
  static std::shared_ptr<HTHTTPJSONBody> withString(const std::string& text) { return withData(text); }
  // A value that cannot be written as JSON gives an empty body (logged).
  static std::shared_ptr<HTHTTPJSONBody> withJSONObject(const plat::Value& object);

  std::string requestData() const;

  std::shared_ptr<plat::HttpBodySource> httpInputStream() override;
  std::string httpContentType() const override { return "application/json; charset=utf-8"; }
  int64_t httpContentLength() override { return static_cast<int64_t>(requestData().size()); }
  void httpOperationDidFinishLoading(HTHTTPOperation&) override;

 private:
  mutable std::mutex mutex_;
  std::string requestData_;
};

}  // namespace httpop

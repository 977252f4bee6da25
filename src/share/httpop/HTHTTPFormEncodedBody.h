/*
 * Wraps a dictionary that callers may keep filling through the reference that dictionary()
 * returns. Every length and stream call encodes the whole dictionary again, so both reflect its
 * contents at that call; changing it between the length call and the stream call makes them
 * disagree.
 */
#pragma once
// A form body: a dictionary sent as application/x-www-form-urlencoded text,
// encoded afresh for every stream.

#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "share/httpop/HTHTTPRequestBody.h"

namespace httpop {

class HTHTTPFormEncodedBody : public HTHTTPRequestBody {
 public:
  HTHTTPFormEncodedBody() = default;
  explicit HTHTTPFormEncodedBody(plat::Dictionary dictionary) : dictionary_(std::move(dictionary)) {}
  static std::shared_ptr<HTHTTPFormEncodedBody> withDictionary(plat::Dictionary dictionary) {
    return std::make_shared<HTHTTPFormEncodedBody>(std::move(dictionary));
  }

  // A mutable reference, so fields can be added after the body was made.
  plat::Dictionary& dictionary() { return dictionary_; }
  std::string requestData() const;

  std::shared_ptr<plat::HttpBodySource> httpInputStream() override;
  std::string httpContentType() const override { return "application/x-www-form-urlencoded; charset=utf-8"; }
  // Encodes the whole dictionary just to count its bytes.
  int64_t httpContentLength() override { return static_cast<int64_t>(requestData().size()); }

 private:
  plat::Dictionary dictionary_;
};

}  // namespace httpop

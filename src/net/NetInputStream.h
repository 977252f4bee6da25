#pragma once
// A request body that meters itself against the process-wide bandwidth
// limiter: while uploads are throttled each read is cut to what the current
// second still allows (one byte when nothing is left) and counted. Reads are
// serialised across all metered bodies. Runs on the request's worker.

#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpBodySource.h"

namespace net {

class NetInputStream final : public plat::HttpBodySource {
 public:
  explicit NetInputStream(std::shared_ptr<plat::HttpBodySource> stream) : stream_(std::move(stream)) {}
  // Nothing when the file cannot be opened.
  static std::shared_ptr<NetInputStream> inputStreamWithFileAtPath(const std::string& path);
  static std::shared_ptr<NetInputStream> inputStreamWithData(std::vector<uint8_t> data);

  std::optional<uint64_t> length() const override { return stream_->length(); }
  bool hasBytesAvailable() override;
  ssize_t read(uint8_t* buffer, size_t max) override;
  plat::HttpBodySource& stream() { return *stream_; }

 private:
  std::shared_ptr<plat::HttpBodySource> stream_;
};

}  // namespace net

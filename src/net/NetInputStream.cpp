/*
 * Wraps a body source so each read is capped by the upload bandwidth allowance and counted against
 * it, with one shared lock serialising reads across all wrapped bodies.
 */
#include "net/NetInputStream.h"

#include <mutex>

#include "net/NetBandwidthThrottle.h"

namespace net {
namespace {
std::mutex& readLock() {
  // The mutex is allocated and never destroyed, so the lock outlives static destruction.
  static auto& m = *new std::mutex();
  return m;
}
}  // namespace

std::shared_ptr<NetInputStream> NetInputStream::inputStreamWithFileAtPath(const std::string& path) {
  auto s = plat::HttpBodySource::fromFile(path);
  return s ? std::make_shared<NetInputStream>(s) : nullptr;
}

std::shared_ptr<NetInputStream> NetInputStream::inputStreamWithData(std::vector<uint8_t> data) {
  return std::make_shared<NetInputStream>(plat::HttpBodySource::fromData(std::move(data)));
}

bool NetInputStream::hasBytesAvailable() {
  if (NetBandwidthThrottle::isBandwidthThrottled() && NetBandwidthThrottle::maxUploadReadLength() == 0) return false;
  return stream_->hasBytesAvailable();
}

ssize_t NetInputStream::read(uint8_t* buffer, size_t max) {
  std::lock_guard<std::mutex> lock(readLock());
  if (NetBandwidthThrottle::isBandwidthThrottled()) {
    unsigned long allowance = NetBandwidthThrottle::maxUploadReadLength();
    // With throttling on, a max of 4096 and an allowance of 1000 read 1000 bytes; an allowance of
    // 0 still reads 1 byte, so the upload keeps moving.
    max = allowance == 0 ? 1 : std::min<size_t>(max, allowance);
    NetBandwidthThrottle::incrementBandwidthUsedInLastSecond(max);
  }
  return stream_->read(buffer, max);
}

}  // namespace net

/*
 * Keeps a list of parts under a mutex and sends them as one body through streams that each read an
 * immutable Snapshot. recreateStreams closes the stream already handed out, zeroes the shared byte
 * counter and stores a fresh pending stream; httpInputStream hands that stream out once, building
 * one when none is waiting. Every add, set and rebuild clears the cached length, and each snapshot
 * fills it in again. A Stream reads at most bufferLength bytes per call and stops with -1 for good
 * once a range cannot be loaded in full.
 */
#include "share/httpop/HTHTTPMultipartBody.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Uuid.h"
#include "platform/net/HttpBodySource.h"
#include "share/httpop/detail/ErrorLog.h"

// The stream is read on the connection's thread while the operation's
// thread may rebuild it: each stream works on a snapshot of the parts and
// their lengths taken when it was built, so a later change of the parts
// never shifts the bytes of a stream already being sent.

namespace httpop {

// Each entry's lengths are measured once, when the snapshot is built. For a file that stat cannot
// read, contentLength is 0 and readable is false.
struct HTHTTPMultipartBody::Snapshot {
  struct Entry {
    std::shared_ptr<const HTHTTPMultipartPart> part;
    int64_t contentLength;
    int64_t dataLength;
    bool readable;
  };
  std::vector<Entry> entries;
  std::string finalBoundary;  // empty when the parts hold nothing
  int64_t total = 0;
  size_t bufferLength = 65536;

  // Returns the count appended, or -1 when a file could not be read.
  int64_t load(std::string& buffer, int64_t offset, int64_t length) const {
    // The buffer is cleared first, so it holds only this range afterwards.
    buffer.clear();
    int64_t appended = 0, at = 0;
    for (const Entry& e : entries) {
      // The test is true when the entry's span [at, at + dataLength) meets the requested range.
      // With entries of 100 and 50 bytes, offset 90 and length 20: the first entry gets offset 90
      // and appends 10 bytes; the second gets offset -10 and, clipped to its own segments, appends
      // the other 10.
      if (at < offset + length && offset < at + e.dataLength) {
        if (!e.readable) {
          detail::logError(__FILE__, __LINE__, *e.part->filePath() + " cannot be read");
          return -1;
        }
        // The length measured at snapshot time is passed on, so the part reads that many file
        // bytes even if the file has changed size since.
        int64_t n = e.part->loadMutableData(buffer, offset - at, length, e.contentLength);
        if (n < 0) return -1;
        appended += n;
      }
      at += e.dataLength;
    }
    // The final boundary fills [at, at + size) after all parts. With 150 bytes of parts, offset
    // 140 and length 20, the range starts at 150 and copies from index 0. When finalBoundary is
    // empty, `to` is at most `at`, so nothing is added.
    int64_t from = std::max(offset, at), to = std::min(offset + length, at + int64_t(finalBoundary.size()));
    if (to > from) {
      buffer.append(finalBoundary, size_t(from - at), size_t(to - from));
      appended += to - from;
    }
    return appended;
  }
};

// Hands the body out in ranges of at most the buffer length, counting what
// it handed out in the body's `bytesWritten`.
class HTHTTPMultipartBody::Stream final : public plat::HttpBodySource {
 public:
  Stream(std::shared_ptr<const Snapshot> snapshot, std::shared_ptr<std::atomic<int64_t>> written)
      : snapshot_(std::move(snapshot)), written_(std::move(written)) {}
  std::optional<uint64_t> length() const override { return static_cast<uint64_t>(snapshot_->total); }
  // After a failure or close, every read returns -1; a return of 0 means all bytes were sent.
  ssize_t read(uint8_t* out, size_t max) override {
    if (closed_) return -1;
    int64_t remaining = snapshot_->total - position_;
    if (remaining <= 0) return 0;
    // With a total of 100000 bytes, the default 65536 bytes per buffer and a large max, the first
    // read gives 65536 bytes and the second 34464.
    int64_t n = std::min<int64_t>({remaining, int64_t(max), int64_t(snapshot_->bufferLength)});
    // A short load, such as a file that shrank, closes the stream, so the body is never sent
    // short.
    if (snapshot_->load(buffer_, position_, n) != n) {
      closed_ = true;
      return -1;
    }
    std::memcpy(out, buffer_.data(), size_t(n));
    position_ += n;
    *written_ += n;
    return ssize_t(n);
  }
  void close() { closed_ = true; }

 private:
  std::shared_ptr<const Snapshot> snapshot_;
  // Both pointers are shared, so the snapshot and the counter stay valid for as long as the stream
  // lives, even after the body is gone.
  std::shared_ptr<std::atomic<int64_t>> written_;
  std::string buffer_;
  int64_t position_ = 0;
  // Atomic because closeStream may close the stream from another thread while read is running.
  std::atomic<bool> closed_{false};
};

// The token is const, so the boundary line every part embeds when it is created always matches the
// Content-Type header and the final boundary.
HTHTTPMultipartBody::HTHTTPMultipartBody()
    : token_(plat::format("HTHTTP-%@-%.0f", plat::Uuid::randomString(), plat::SystemClock::shared()->wallNow())) {}

HTHTTPMultipartBody::HTHTTPMultipartBody(const plat::Dictionary& fields) : HTHTTPMultipartBody() {
  // Values that are not strings, and strings that are refused, are logged and skipped; the
  // remaining fields are still added.
  for (const auto& [key, value] : fields) {
    if (!value.isString()) {
      detail::logError(__FILE__, __LINE__, "the field " + key + " is not a string; left out");
      continue;
    }
    if (!addString(value.asString(), key)) detail::logError(__FILE__, __LINE__, "the field " + key + " is refused");
  }
}

bool HTHTTPMultipartBody::addString(const std::string& value, const std::string& key) {
  return addPartWithType(HTHTTPMultipartType::Data, key, "text/plain; charset=utf-8", "", value);
}

bool HTHTTPMultipartBody::setString(const std::string& value, const std::string& key) {
  return setPartWithType(HTHTTPMultipartType::Data, key, "text/plain; charset=utf-8", "", value);
}

bool HTHTTPMultipartBody::addData(std::string data, const std::string& key, const std::string& contentType,
                                  const std::string& fileName) {
  return addPartWithType(HTHTTPMultipartType::Data, key, contentType, fileName, std::move(data));
}

bool HTHTTPMultipartBody::setData(std::string data, const std::string& key, const std::string& contentType,
                                  const std::string& fileName) {
  return setPartWithType(HTHTTPMultipartType::Data, key, contentType, fileName, std::move(data));
}

bool HTHTTPMultipartBody::addFile(const std::string& path, const std::string& key, const std::string& contentType,
                                  const std::string& fileName) {
  return addPartWithType(HTHTTPMultipartType::File, key, contentType, fileName, path);
}

bool HTHTTPMultipartBody::setFile(const std::string& path, const std::string& key, const std::string& contentType,
                                  const std::string& fileName) {
  return setPartWithType(HTHTTPMultipartType::File, key, contentType, fileName, path);
}

// The part is built before the lock is taken. Add keeps any earlier part with the same key, so a
// key may repeat.
bool HTHTTPMultipartBody::addPartWithType(HTHTTPMultipartType type, const std::string& key,
                                          const std::string& contentType, const std::string& fileName,
                                          std::string data) {
  auto part = HTHTTPMultipartPart::withMultipartType(type, key, std::move(data), contentType, fileName, boundaryString());
  if (!part) {
    detail::logError(__FILE__, __LINE__, "a part with an empty path, or with an empty key or a line break or double quote in its key or file name, is refused");
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  parts_.push_back(std::move(part));
  contentLength_ = -1;
  return true;
}

bool HTHTTPMultipartBody::setPartWithType(HTHTTPMultipartType type, const std::string& key,
                                          const std::string& contentType, const std::string& fileName,
                                          std::string data) {
  auto part = HTHTTPMultipartPart::withMultipartType(type, key, std::move(data), contentType, fileName, boundaryString());
  if (!part) {
    detail::logError(__FILE__, __LINE__, "a part with an empty path, or with an empty key or a line break or double quote in its key or file name, is refused");
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Old parts are removed only after the new part was accepted, so a refused set leaves them in
  // place. The replacement goes to the end of the order.
  parts_.erase(std::remove_if(parts_.begin(), parts_.end(), [&](const auto& p) { return p->key() == key; }),
               parts_.end());
  parts_.push_back(std::move(part));
  contentLength_ = -1;
  return true;
}

// Returns a copy of the list; the parts themselves are const and are shared with any snapshot.
std::vector<std::shared_ptr<const HTHTTPMultipartPart>> HTHTTPMultipartBody::parts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return parts_;
}

std::string HTHTTPMultipartBody::httpContentType() const {
  return "multipart/form-data; charset=utf-8; boundary=" + token_;
}

// Every part has a non-empty header, so the total is 0 only when there are no parts; then no final
// boundary is added and the body is empty.
std::shared_ptr<const HTHTTPMultipartBody::Snapshot> HTHTTPMultipartBody::snapshot() {
  auto snap = std::make_shared<Snapshot>();
  snap->bufferLength = streamBufferLength_;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& part : parts_) {
    Snapshot::Entry e{part, part->contentLength(), 0, true};
    if (part->multipartType() == HTHTTPMultipartType::File) e.readable = part->fileSize().has_value();
    e.dataLength = static_cast<int64_t>(part->preData().size() + part->postData().size()) + e.contentLength;
    snap->total += e.dataLength;
    snap->entries.push_back(std::move(e));
  }
  if (snap->total > 0) {
    snap->finalBoundary = finalBoundaryData();
    snap->total += static_cast<int64_t>(snap->finalBoundary.size());
  }
  contentLength_ = snap->total;
  return snap;
}

int64_t HTHTTPMultipartBody::httpContentLength() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock is released before snapshot(), which takes the same non-recursive mutex.
    if (contentLength_ != -1) return contentLength_;
  }
  return snapshot()->total;
}

// Builds a new snapshot on every call, so every file is measured again.
int64_t HTHTTPMultipartBody::loadMutableData(std::string& buffer, int64_t offset, int64_t length) {
  return snapshot()->load(buffer, offset, length);
}

void HTHTTPMultipartBody::recreateStreams() {
  // The stream already handed out is closed first, so a reader partway through gets -1 instead of
  // mixing two streams.
  closeStream();
  *bytesWritten_ = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    contentLength_ = -1;
  }
  // The stream is built outside the lock, because snapshot() locks the mutex itself.
  auto stream = std::make_shared<Stream>(snapshot(), bytesWritten_);
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ = std::move(stream);
}

void HTHTTPMultipartBody::closeStream() {
  std::lock_guard<std::mutex> lock(mutex_);
  // handedOut_ is weak, so a stream the connection has already released is not closed here.
  if (auto stream = handedOut_.lock()) stream->close();
  handedOut_.reset();
  pending_.reset();
}

std::shared_ptr<plat::HttpBodySource> HTHTTPMultipartBody::httpInputStream() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // pending_ is moved out, so it is empty afterwards and the next call builds a new stream that
    // starts again from byte 0.
    if (pending_) {
      handedOut_ = pending_;
      return std::move(pending_);
    }
  }
  recreateStreams();
  std::lock_guard<std::mutex> lock(mutex_);
  handedOut_ = pending_;
  return std::move(pending_);
}

}  // namespace httpop

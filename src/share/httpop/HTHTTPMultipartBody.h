#pragma once
// A multipart/form-data request body of text fields, bytes and files,
// streamed to the connection in ranges of at most `streamBufferLength`
// bytes: a file is read range by range as it is sent, never whole.
//
// The operation's start and every request for a new body stream rebuild the
// stream, which then starts again from byte 0. A file that cannot be read
// (missing, unreadable, shorter than measured) fails the request with an
// error; the body is never sent short.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "share/httpop/HTHTTPMultipartPart.h"
#include "share/httpop/HTHTTPRequestBody.h"

namespace httpop {

class HTHTTPMultipartBody : public HTHTTPRequestBody {
 public:
  HTHTTPMultipartBody();
  // Each string value becomes a text field; other values are skipped (logged).
  explicit HTHTTPMultipartBody(const plat::Dictionary& fields);
  static std::shared_ptr<HTHTTPMultipartBody> withDictionary(const plat::Dictionary& fields) {
    return std::make_shared<HTHTTPMultipartBody>(fields);
  }

  // Each add and set returns false, adding nothing, when the part is
  // refused (see HTHTTPMultipartPart). A set first removes every part of
  // that key.
  bool addString(const std::string& value, const std::string& key);
  bool setString(const std::string& value, const std::string& key);
  bool addData(std::string data, const std::string& key, const std::string& contentType, const std::string& fileName);
  bool setData(std::string data, const std::string& key, const std::string& contentType, const std::string& fileName);
  bool addFile(const std::string& path, const std::string& key, const std::string& contentType,
               const std::string& fileName);
  bool setFile(const std::string& path, const std::string& key, const std::string& contentType,
               const std::string& fileName);
  bool addPartWithType(HTHTTPMultipartType type, const std::string& key, const std::string& contentType,
                       const std::string& fileName, std::string data);
  bool setPartWithType(HTHTTPMultipartType type, const std::string& key, const std::string& contentType,
                       const std::string& fileName, std::string data);

  uint32_t streamBufferLength() const { return streamBufferLength_; }
  void setStreamBufferLength(uint32_t length) { streamBufferLength_ = length ? length : 1; }
  const std::string& boundaryToken() const { return token_; }
  std::string boundaryString() const { return "--" + token_; }
  std::string finalBoundaryData() const { return "--" + token_ + "--\r\n"; }
  std::vector<std::shared_ptr<const HTHTTPMultipartPart>> parts() const;
  // Bytes handed to the connection since the stream was last rebuilt.
  int64_t bytesWritten() const { return bytesWritten_->load(); }

  std::shared_ptr<plat::HttpBodySource> httpInputStream() override;
  std::string httpContentType() const override;
  int64_t httpContentLength() override;

  // Appends the body's bytes in [offset, offset + length) to `buffer`;
  // returns the count, or -1 when a file could not be read.
  int64_t loadMutableData(std::string& buffer, int64_t offset, int64_t length);

  void httpOperationWillStart(HTHTTPOperation&) override { recreateStreams(); }
  void httpOperationWillNeedNewBodyStream(HTHTTPOperation&) override { recreateStreams(); }
  void httpOperationDidFinishLoading(HTHTTPOperation&) override { closeStream(); }
  void httpOperationDidFail(HTHTTPOperation&) override { closeStream(); }

 private:
  struct Snapshot;
  class Stream;
  void recreateStreams();
  void closeStream();
  std::shared_ptr<const Snapshot> snapshot();

  const std::string token_;
  uint32_t streamBufferLength_ = 65536;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const HTHTTPMultipartPart>> parts_;
  int64_t contentLength_ = -1;  // cached; -1 to compute again
  std::shared_ptr<std::atomic<int64_t>> bytesWritten_ = std::make_shared<std::atomic<int64_t>>(0);
  std::shared_ptr<Stream> pending_;    // built, not yet handed out
  std::weak_ptr<Stream> handedOut_;    // the one being sent
};

}  // namespace httpop

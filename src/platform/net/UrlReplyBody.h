#pragma once
// Where an HTTP layer keeps the body of a reply: in memory, up to a limit
// its owner chooses (`UrlConnection::kDefaultReplyLimit` unless told), or in
// a private file (mode 0600, created or emptied when the reply begins).
// It counts the bytes received against the length the reply announced, and
// a chunk it cannot keep whole (past the limit, or a failed write) is an
// error the owner must look at: the owner then stops its connection and
// fails in its own terms. Nothing is dropped quietly.
//
// Not locked: used on the thread its connection reports to.

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "platform/core/Error.h"

namespace plat {

class UrlReplyBody {
 public:
  static constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

  // In memory, at most `limit` bytes.
  explicit UrlReplyBody(uint64_t limit);
  UrlReplyBody();
  // Into the file at `path`, at most `limit` bytes.
  static UrlReplyBody inFile(std::string path, uint64_t limit = kNoLimit);
  ~UrlReplyBody();
  UrlReplyBody(UrlReplyBody&& other) noexcept;
  UrlReplyBody& operator=(UrlReplyBody&& other) noexcept;
  UrlReplyBody(const UrlReplyBody&) = delete;
  UrlReplyBody& operator=(const UrlReplyBody&) = delete;

  // A reply begins (again, after a redirect or a challenge): forgets what
  // came before and, for a file, creates or empties it. `expectedLength` is
  // the announced length, -1 when unknown. False with `error()` set when the
  // file cannot be made.
  [[nodiscard]] bool begin(int64_t expectedLength = -1);
  // False with `error()` set when the chunk is not kept whole; once false,
  // every later call is false too.
  [[nodiscard]] bool append(std::string_view chunk);
  // Closes the file, which stays.
  void close();
  // Closes and removes the file.
  void discard();

  bool inMemory() const { return path_.empty(); }
  const std::string& filePath() const { return path_; }
  uint64_t limit() const { return limit_; }
  // The body so far, when in memory.
  const std::string& data() const { return data_; }
  std::string takeData();
  uint64_t bytesReceived() const { return received_; }
  int64_t expectedLength() const { return expected_; }
  // Received over announced, 0 when no length was announced.
  double progress() const;

  bool failed() const { return failed_; }
  // In `kUrlErrorDomain`: `UrlErrorDataLengthExceedsMaximum` past the limit,
  // `UrlErrorCannotCreateFile` or `UrlErrorCannotWriteToFile` otherwise.
  const Error& error() const { return error_; }
  bool exceededLimit() const;

 private:
  UrlReplyBody(std::string path, uint64_t limit);
  void setError(long code, const std::string& description);

  std::string path_;
  uint64_t limit_;
  std::FILE* file_ = nullptr;
  std::string data_;
  uint64_t received_ = 0;
  int64_t expected_ = -1;
  bool failed_ = false;
  Error error_;
};

}  // namespace plat

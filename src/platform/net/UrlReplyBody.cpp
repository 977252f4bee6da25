/*
 * Keeps a reply body either in a string or in a file, counts the bytes received against a byte
 * limit, and records the first failure as an Error in kUrlErrorDomain. `begin` resets every field
 * and, for a file, opens it afresh; `append` checks the limit, then adds to memory or writes to
 * the file. `close` releases the FILE handle, and `discard` also unlinks the path. After a
 * failure, `append` answers false until the next `begin`. Moves hand the FILE handle over and null
 * it in the source, so only one object ever closes it.
 */
#include "platform/net/UrlReplyBody.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/net/UrlConnection.h"
#include "platform/store/AtomicFile.h"

// A file body is opened with O_CREAT mode 0600 and O_NOFOLLOW, so a reply
// is never readable by other users and never written through a link someone
// left at its path. Each chunk is flushed so a full disk shows at that chunk.

namespace plat {

UrlReplyBody::UrlReplyBody(uint64_t limit) : limit_(limit) {}

UrlReplyBody::UrlReplyBody() : UrlReplyBody(UrlConnection::kDefaultReplyLimit) {}

UrlReplyBody::UrlReplyBody(std::string path, uint64_t limit) : path_(std::move(path)), limit_(limit) {}

UrlReplyBody UrlReplyBody::inFile(std::string path, uint64_t limit) { return UrlReplyBody(std::move(path), limit); }

UrlReplyBody::~UrlReplyBody() { close(); }

UrlReplyBody::UrlReplyBody(UrlReplyBody&& other) noexcept
    : path_(std::move(other.path_)), limit_(other.limit_), file_(std::exchange(other.file_, nullptr)),
      data_(std::move(other.data_)), received_(other.received_), expected_(other.expected_), failed_(other.failed_),
      error_(std::move(other.error_)) {}

UrlReplyBody& UrlReplyBody::operator=(UrlReplyBody&& other) noexcept {
  if (this != &other) {
    // The handle this object holds is closed before another is taken over; assigning over it would
    // leak it otherwise.
    close();
    path_ = std::move(other.path_);
    limit_ = other.limit_;
    file_ = std::exchange(other.file_, nullptr);
    data_ = std::move(other.data_);
    received_ = other.received_;
    expected_ = other.expected_;
    failed_ = other.failed_;
    error_ = std::move(other.error_);
  }
  return *this;
}

void UrlReplyBody::setError(long code, const std::string& description) {
  failed_ = true;
  error_ = Error::withDescription(kUrlErrorDomain, code, description);
}

bool UrlReplyBody::begin(int64_t expectedLength) {
  // A restart after a redirect or a challenge closes the earlier handle before O_TRUNC empties the
  // same path.
  close();
  data_.clear();
  received_ = 0;
  expected_ = expectedLength;
  failed_ = false;
  error_ = Error();
  if (inMemory()) return true;
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) file_ = ::fdopen(fd, "wb");
  if (!file_) {
    // errno is saved before ::close, which may change it.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    setError(UrlErrorCannotCreateFile, fileFailureText("cannot create the reply file", path_, err));
    return false;
  }
  return true;
}

bool UrlReplyBody::append(std::string_view chunk) {
  if (failed_) return false;
  // Written as a subtraction so that kNoLimit cannot overflow `received_ + size`. received_ never
  // passes limit_, so the difference never wraps. With limit 10, received 8 and a 3-byte chunk, 3
  // > 2 fails.
  if (chunk.size() > limit_ - received_) {
    setError(UrlErrorDataLengthExceedsMaximum,
             "the reply is longer than the " + std::to_string(limit_) + " bytes allowed");
    // Past the limit nothing is kept: the memory is freed and the file is closed, though not
    // unlinked.
    close();
    data_.clear();
    data_.shrink_to_fit();
    return false;
  }
  if (inMemory()) {
    data_ += chunk;
  } else if (!file_ || std::fwrite(chunk.data(), 1, chunk.size(), file_) != chunk.size() || std::fflush(file_) != 0) {
    // A null handle means `begin` never opened the file, so EBADF stands in for errno.
    const int err = file_ ? errno : EBADF;
    setError(UrlErrorCannotWriteToFile, fileFailureText("cannot write the reply file", path_, err));
    return false;
  }
  received_ += chunk.size();
  return true;
}

void UrlReplyBody::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void UrlReplyBody::discard() {
  close();
  if (!inMemory()) ::unlink(path_.c_str());
}

std::string UrlReplyBody::takeData() {
  std::string out = std::move(data_);
  // Leaves `data_` empty in a known state after the move.
  data_.clear();
  return out;
}

double UrlReplyBody::progress() const {
  // Zero or -1 (unknown) gives 0.0; 50 of 200 gives 0.25, and more bytes than announced give over
  // 1.
  return expected_ > 0 ? double(received_) / double(expected_) : 0.0;
}

bool UrlReplyBody::exceededLimit() const {
  // Only a failure past the limit counts; file errors do not.
  return failed_ && error_.domain() == kUrlErrorDomain && error_.code() == UrlErrorDataLengthExceedsMaximum;
}

}  // namespace plat

/*
 * Provides the two built-in body sources behind the factories. DataBody owns a byte vector and a
 * read position. FileBody owns an open descriptor and the size fstat gave when the file was
 * opened. Both start again from the first byte on rewind, the file one only when lseek succeeds.
 */
#include "platform/net/HttpBodySource.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

class DataBody final : public HttpBodySource {
 public:
  explicit DataBody(std::vector<uint8_t> b) : bytes_(std::move(b)) {}
  std::optional<uint64_t> length() const override { return bytes_.size(); }
  ssize_t read(uint8_t* buffer, size_t max) override {
    // Takes what remains, up to max; once pos_ reaches the end this returns 0, the end mark.
    size_t n = std::min(max, bytes_.size() - pos_);
    if (n) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return ssize_t(n);
  }
  bool rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

class FileBody final : public HttpBodySource {
 public:
  FileBody(int fd, uint64_t size) : fd_(fd), size_(size) {}
  // The body owns the descriptor and closes it when the last shared pointer to it goes away.
  ~FileBody() override { ::close(fd_); }
  std::optional<uint64_t> length() const override { return size_; }
  ssize_t read(uint8_t* buffer, size_t max) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, max);
      // A read cut short by a signal is retried instead of being reported as an error.
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }
  bool rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }

 private:
  int fd_;
  uint64_t size_;
};

}  // namespace

std::shared_ptr<HttpBodySource> HttpBodySource::fromData(std::vector<uint8_t> bytes) {
  return std::make_shared<DataBody>(std::move(bytes));
}

std::shared_ptr<HttpBodySource> HttpBodySource::fromFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  // The length is the file's size at open time.
  return std::make_shared<FileBody>(fd, uint64_t(st.st_size));
}

}  // namespace plat

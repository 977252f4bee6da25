#include "platform/core/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/core/Log.h"

namespace plat {

namespace {

// Owns the descriptor for as long as a sink copy refers to it.
struct LogDescriptor {
  explicit LogDescriptor(int d) : fd(d) {}
  LogDescriptor(const LogDescriptor&) = delete;
  LogDescriptor& operator=(const LogDescriptor&) = delete;
  ~LogDescriptor() { ::close(fd); }
  const int fd;
};

}  // namespace

Result<void> LogFile::redirectLog(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0)
    return Error::withDescription("LogFile", errno, "LogFile: cannot open " + path + ": " + std::strerror(errno));
  auto descriptor = std::make_shared<LogDescriptor>(fd);
  // Log::write holds its lock while a sink runs, so lines never interleave.
  Log::setSink([descriptor](const std::string& line) {
    const std::string text = Log::stamped(line) + "\n";
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(descriptor->fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // a full disk loses log lines, never the program
      done += static_cast<size_t>(n);
    }
  });
  return {};
}

}  // namespace plat

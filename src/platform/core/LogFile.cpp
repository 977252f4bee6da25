#include "platform/core/LogFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/core/Descriptor.h"
#include "platform/core/Log.h"

namespace plat {

Result<void> LogFile::redirectLog(const HeldPath& held) {
  const std::string& path = held.reach();
  // A log that cannot be set aside is written on after its end instead:
  // never emptied.
  (void)::rename(path.c_str(), (path + ".1").c_str());
  auto descriptor = std::make_shared<Descriptor>(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!*descriptor) {
    const int error = errno;
    return Error::withDescription("LogFile", error,
                                  "LogFile: cannot open " + held.shown() + ": " + std::strerror(error));
  }
  // Log::write holds its lock while a sink runs, so lines never interleave.
  Log::setSink([descriptor](const std::string& line) {
    const std::string text = Log::stamped(line) + "\n";
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n =
          retryOnInterrupt([&] { return ::write(descriptor->get(), text.data() + done, text.size() - done); });
      if (n <= 0) return;  // a full disk loses log lines, never the program
      done += static_cast<size_t>(n);
    }
  });
  return {};
}

}  // namespace plat

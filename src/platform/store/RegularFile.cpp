#include "platform/store/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/store/AtomicFile.h"
#include "platform/store/detail/ReadInto.h"

namespace plat {

namespace {

Error regularFileError(int code, const std::string& sentence) { return Error::withDescription(kFileErrorDomain, code, sentence); }

// `what` and the system's reason for `err`, as a sentence.
Error failure(const char* what, int err) { return regularFileError(err, what + std::string(std::strerror(err)) + "."); }

// What a path that is no regular file names, in a person's words.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other";
}

}  // namespace

Result<RegularFile> RegularFile::open(const std::string& path) {
  // Without O_NONBLOCK opening a FIFO would wait for a writer.
  Descriptor fd(retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); }));
  if (!fd) return failure("The file cannot be opened: ", errno);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return failure("The file cannot be read: ", errno);
  if (!S_ISREG(st.st_mode)) return regularFileError(EINVAL, std::string("The path names ") + kindOf(st.st_mode) + ", not a file.");
  // Reads of a regular file never wait; the flag is dropped all the same.
  (void)fcntl(fd.get(), F_SETFL, O_RDONLY);
  return RegularFile(std::move(fd), static_cast<uint64_t>(st.st_size));
}

Result<void> RegularFile::readInto(size_t count, std::string& out) {
  out.reserve(out.size() + static_cast<size_t>(std::min<uint64_t>(count, size_)));
  if (const int err = detail::readInto(fd_.get(), count, out); err != 0) return failure("The file cannot be read: ", err);
  return {};
}

}  // namespace plat

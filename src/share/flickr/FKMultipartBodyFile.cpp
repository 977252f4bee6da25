/*
 * Writes an upload body to a new file. Each field becomes its own form part, then comes the photo
 * part with the photo copied in fixed blocks, then the closing boundary. A failed write, a failed
 * read, a photo shorter or longer than its stated length, or a failed close removes the file and
 * returns a multipart-domain error with code 1.
 */
#include "share/flickr/FKMultipartBodyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace share::flickr {

namespace {

constexpr size_t kPhotoCopyBlock = 65536;

plat::Error multipartError(const std::string& reason) {
  return plat::Error(kFKMultipartErrorDomain, 1, {{plat::kLocalizedFailureReasonKey, reason}});
}

// `write` may take only part of the buffer, so this loops until every byte is written. It retries
// on EINTR and treats zero or any other error as failure.
bool writeAll(int fd, const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

plat::Result<void> writeForm(int fd, const FKArguments& fields, const std::string& boundary,
                             const std::string& filename, const std::string& MIMEType, plat::HttpBodySource& photo) {
  // For example, field title=x with boundary B is written as "--B", CRLF, the Content-Disposition
  // line naming "title", a blank line, then "x" and CRLF.
  std::string head;
  for (auto& [name, value] : fields)
    head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" + filename +
          "\"\r\nContent-Type: " + MIMEType + "\r\n\r\n";
  if (!writeAll(fd, head.data(), head.size())) return multipartError("cannot write the upload body");
  std::vector<uint8_t> block(kPhotoCopyBlock);
  uint64_t copied = 0;
  for (;;) {
    ssize_t n = photo.read(block.data(), block.size());
    if (n < 0) return multipartError("cannot read the photo");
    if (n == 0) break;
    if (!writeAll(fd, block.data(), static_cast<size_t>(n))) return multipartError("cannot write the upload body");
    copied += static_cast<uint64_t>(n);
  }
  // The length is checked only when the source states one; a source of unknown length is accepted
  // with whatever was copied.
  if (auto length = photo.length(); length && copied != *length) return multipartError("the photo ended early");
  std::string tail = "\r\n--" + boundary + "--";
  if (!writeAll(fd, tail.data(), tail.size())) return multipartError("cannot write the upload body");
  return {};
}

}  // namespace

plat::Result<void> FKWriteMultipartBodyFile(const std::string& path, const FKArguments& fields,
                                            const std::string& boundary, const std::string& filename,
                                            const std::string& MIMEType, plat::HttpBodySource& photo) {
  // O_EXCL and O_NOFOLLOW make the open fail if the path already exists or is a symbolic link, so
  // no existing file is ever written into.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return multipartError(std::string("cannot create the upload body: ") + std::strerror(errno));
  auto written = writeForm(fd, fields, boundary, filename, MIMEType, photo);
  // A close failure replaces the result only when writing had succeeded, so the first error is the
  // one returned.
  if (::close(fd) != 0 && written) written = multipartError("cannot write the upload body");
  if (!written) ::unlink(path.c_str());
  return written;
}

}  // namespace share::flickr

// Request bodies of NetHTTPRequest: in memory or in a temporary file,
// optionally gzip-compressed, measured once before the first attempt.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "net/NetHTTPRequest.h"
#include "net/NetInputStream.h"
#include "net/detail/NetHTTPRequestImpl.h"
#include "platform/core/Descriptor.h"
#include "platform/core/Format.h"
#include "platform/store/Paths.h"

namespace net {

using Code = NetRequestErrorCode;

namespace {

// Gathers a request body either in memory or by streaming appended data into a file, which is a
// new 0600 temporary file when no path was given. buildPostBody runs once: it closes the writer,
// optionally gzips into a second temporary file or buffer, measures the result, sets
// Content-Length and turns GET, DELETE or HEAD into POST. makeBodyStream then picks the compressed
// file, the plain file, the compressed buffer or the plain buffer, in that order.
// removePostDataFile deletes only the files this code created. Temporary names are 32 hex digits
// drawn from a 64-bit generator guarded by a mutex.
std::string newTemporaryPath() {
  static std::mutex m;
  static std::mt19937_64 rng{std::random_device{}()};
  std::lock_guard<std::mutex> lock(m);
  return plat::Paths::shared().temporary() + "/" +
         plat::format("%016llx%016llx", (unsigned long long)rng(), (unsigned long long)rng());
}

}  // namespace

bool NetHTTPRequest::setupPostBody() {
  // In-memory bodies need no setup and always succeed.
  if (d_->shouldStreamPostDataFromDisk) {
    if (d_->postBodyFilePath.empty()) {
      d_->postBodyFilePath = newTemporaryPath();
      // Marks the file as ours, so removePostDataFile will delete it later.
      d_->didCreateTemporaryPostDataFile = true;
    }
    if (!d_->postBodyWriteStream) {
      // The body may hold a photo: the file is the user's alone.
      const int fd = ::open(d_->postBodyFilePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) return false;
      d_->postBodyWriteStream = ::fdopen(fd, "wb");
      // The descriptor is closed when fdopen fails, and the null stream then makes this call
      // return false.
      if (!d_->postBodyWriteStream) ::close(fd);
    }
    return d_->postBodyWriteStream != nullptr;
  }
  return true;
}

void NetHTTPRequest::appendPostData(const std::vector<uint8_t>& data) {
  Lock lock(cancelledLock_);
  // Empty data is ignored, and data is dropped when the file cannot be opened.
  if (data.empty() || !setupPostBody()) return;
  if (d_->shouldStreamPostDataFromDisk)
    std::fwrite(data.data(), 1, data.size(), d_->postBodyWriteStream);
  else
    d_->postBody.insert(d_->postBody.end(), data.begin(), data.end());
}

void NetHTTPRequest::appendPostData(const std::string& data) { appendPostData(std::vector<uint8_t>(data.begin(), data.end())); }

bool NetHTTPRequest::appendPostDataFromFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rbe");
  if (!f) return false;
  // 256 KiB per read; each chunk goes through appendPostData, so the file or memory mode applies
  // to it.
  std::vector<uint8_t> chunk(262144);
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
    appendPostData(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(n)));
  // On a read error, chunks already appended stay in the body.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

void NetHTTPRequest::setPostBody(std::vector<uint8_t> body) {
  Lock lock(cancelledLock_);
  d_->postBody = std::move(body);
}

void NetHTTPRequest::setPostBodyFilePath(const std::string& path) {
  Lock lock(cancelledLock_);
  d_->postBodyFilePath = path;
  d_->shouldStreamPostDataFromDisk = true;
}

bool NetHTTPRequest::buildPostBody() {
  Lock lock(cancelledLock_);
  // The flag is set before the work, so a second call never builds again.
  if (d_->haveBuiltPostBody) return true;
  d_->haveBuiltPostBody = true;
  if (!d_->postBodyFilePath.empty()) {
    if (d_->postBodyWriteStream) {
      // Closing flushes buffered writes, so stat below sees the full size.
      std::fclose(d_->postBodyWriteStream);
      d_->postBodyWriteStream = nullptr;
    }
    std::string sent = d_->postBodyFilePath;
    if (d_->shouldCompressRequestBody) {
      d_->compressedPostBodyFilePath = newTemporaryPath();
      if (compressDataFromFile(d_->postBodyFilePath, d_->compressedPostBodyFilePath) != 0) {
        failWithError(netRequestError(Code::FileManagement,
                                      plat::format("Failed to get attributes for file at path '%@'",
                                                 plat::shownPath(d_->compressedPostBodyFilePath))));
        return false;
      }
      // From here on, the compressed file is what is measured and sent.
      sent = d_->compressedPostBodyFilePath;
    }
    struct stat st;
    if (::stat(sent.c_str(), &st) != 0) {
      int err = errno;
      failWithError(netRequestError(Code::FileManagement,
                                    plat::format("Failed to get attributes for file at path '%@'", plat::shownPath(sent)),
                                    std::make_shared<plat::Error>(plat::kPOSIXErrorDomain, err,
                                                                  plat::Dictionary{{plat::kLocalizedDescriptionKey, std::strerror(err)}})));
      return false;
    }
    // For example, a 10-byte file gives postLength 10.
    d_->postLength = uint64_t(st.st_size);
  } else if (!d_->postBody.empty()) {
    if (d_->shouldCompressRequestBody) {
      // A failed compression leaves an empty buffer, so postLength is 0.
      d_->compressedPostBody = compressData(d_->postBody).value_or(std::vector<uint8_t>{});
      d_->postLength = d_->compressedPostBody.size();
    } else {
      d_->postLength = d_->postBody.size();
    }
  }
  if (d_->postLength > 0) {
    // With the 10-byte body, a GET becomes POST with "Content-Length: 10". A zero-length body
    // leaves method and headers alone.
    if (d_->method == "GET" || d_->method == "DELETE" || d_->method == "HEAD") d_->method = "POST";
    d_->requestHeaders.set("Content-Length", plat::format("%llu", (unsigned long long)d_->postLength));
  }
  return true;
}

std::shared_ptr<plat::HttpBodySource> NetHTTPRequest::makeBodyStream() {
  // Compressed file first, because a plain path stays set alongside it.
  if (!d_->compressedPostBodyFilePath.empty()) return NetInputStream::inputStreamWithFileAtPath(d_->compressedPostBodyFilePath);
  if (!d_->postBodyFilePath.empty()) return NetInputStream::inputStreamWithFileAtPath(d_->postBodyFilePath);
  if (d_->shouldCompressRequestBody) return NetInputStream::inputStreamWithData(d_->compressedPostBody);
  return NetInputStream::inputStreamWithData(d_->postBody);
}

void NetHTTPRequest::removePostDataFile() {
  auto remove = [&](std::string& path) {
    if (path.empty()) return;
    // A file that is already gone (ENOENT) is not an error, and the path is cleared either way.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      failWithError(netRequestError(Code::FileManagement,
                                    plat::format("Failed to delete file at path '%@'", plat::shownPath(path))));
    path.clear();
  };
  // A caller's own file is never deleted; the compressed file is always ours.
  if (d_->didCreateTemporaryPostDataFile) {
    remove(d_->postBodyFilePath);
    d_->didCreateTemporaryPostDataFile = false;
  }
  remove(d_->compressedPostBodyFilePath);
}

// Every path gets the same generic type.
std::string NetHTTPRequest::mimeTypeForFileAtPath(const std::string&) { return "application/octet-stream"; }


}  // namespace net

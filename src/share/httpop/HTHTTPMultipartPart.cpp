/*
 * Lays each part out as three segments: header text built once at creation, the content, and a
 * closing CRLF. It then serves any byte range of the part, copying memory content from its string
 * and reading file content with pread for only the bytes requested. Headers are checked at
 * creation, so a key or file name cannot add header lines.
 */
#include "share/httpop/HTHTTPMultipartPart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "share/httpop/detail/ErrorLog.h"

namespace httpop {

namespace {

// Appends the overlap of [offset, offset + length) with the segment that
// starts at `segmentStart` and holds `bytes`.
int64_t appendOverlap(std::string& buffer, const std::string& bytes, int64_t segmentStart, int64_t offset,
                      int64_t length) {
  // With a segment of 5 bytes starting at 10, offset 12 and length 10: from is 12, to is 15, so
  // bytes[2..5) are appended and 3 is returned. A range that misses the segment appends nothing.
  int64_t from = std::max(offset, segmentStart);
  int64_t to = std::min(offset + length, segmentStart + static_cast<int64_t>(bytes.size()));
  if (to <= from) return 0;
  buffer.append(bytes, static_cast<size_t>(from - segmentStart), static_cast<size_t>(to - from));
  return to - from;
}

// Reads exactly `count` bytes at `at` of the file; false when it cannot.
bool appendFileRange(std::string& buffer, const std::string& path, int64_t at, int64_t count) {
  // The file is opened anew for every range and closed before returning.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    detail::logError(__FILE__, __LINE__, path + ": " + std::strerror(errno));
    return false;
  }
  size_t start = buffer.size();
  // The buffer is grown first and filled in place; on a short read it is cut back to its old size,
  // so no partial bytes remain.
  buffer.resize(start + static_cast<size_t>(count));
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd, buffer.data() + start + done, static_cast<size_t>(count - done), at + done);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 means end of file before `count` bytes were read; this is reported as a file
    // shorter than when it was measured.
    if (n <= 0) break;
    done += n;
  }
  // errno is saved before close can overwrite it.
  int err = errno;
  ::close(fd);
  if (done != count) {
    buffer.resize(start);
    detail::logError(__FILE__, __LINE__,
                     path + ": " + (done < count && err ? std::strerror(err) : "the file is shorter than when it was measured"));
    return false;
  }
  return true;
}

}  // namespace

bool HTHTTPMultipartPart::isSafeHeaderText(const std::string& text) {
  // CR, LF and double quote are refused: each could end the quoted value or the header line.
  return text.find_first_of("\r\n\"") == std::string::npos;
}

std::shared_ptr<HTHTTPMultipartPart> HTHTTPMultipartPart::withMultipartType(HTHTTPMultipartType type,
                                                                            const std::string& key, std::string content,
                                                                            const std::string& contentType,
                                                                            const std::string& fileName,
                                                                            const std::string& boundary) {
  // The content type may hold quotes but not line breaks; a file name may be empty and then no
  // filename attribute is written.
  if (key.empty() || !isSafeHeaderText(key) || !isSafeHeaderText(fileName) ||
      contentType.find_first_of("\r\n") != std::string::npos) {
    return nullptr;
  }
  if (type == HTHTTPMultipartType::File && content.empty()) return nullptr;
  // With boundary "--T", key "a", file name "x.jpg" and no type, a file part gets
  // "--T\r\nContent-Disposition: form-data; name=\"a\"; filename=\"x.jpg\"\r\nContent-Type:
  // application/octet-stream\r\n\r\n". A data part with no type gets no Content-Type line.
  std::string pre = boundary + "\r\nContent-Disposition: form-data; name=\"" + key + "\"";
  if (!fileName.empty()) pre += "; filename=\"" + fileName + "\"";
  if (!contentType.empty()) pre += "\r\nContent-Type: " + contentType;
  else if (type == HTHTTPMultipartType::File) pre += "\r\nContent-Type: application/octet-stream";
  pre += "\r\n\r\n";
  // new is used because the constructor is private and make_shared could not reach it.
  return std::shared_ptr<HTHTTPMultipartPart>(new HTHTTPMultipartPart(type, key, std::move(pre), std::move(content)));
}

std::optional<std::string> HTHTTPMultipartPart::filePath() const {
  if (type_ != HTHTTPMultipartType::File) return std::nullopt;
  return content_;
}

std::optional<int64_t> HTHTTPMultipartPart::fileSize() const {
  if (type_ != HTHTTPMultipartType::File) return std::nullopt;
  struct stat st;
  if (::stat(content_.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_size);
}

int64_t HTHTTPMultipartPart::contentLength() const {
  if (type_ == HTHTTPMultipartType::Data) return static_cast<int64_t>(content_.size());
  if (auto size = fileSize()) return *size;
  // Logs errno from the stat that fileSize ran and just failed.
  detail::logError(__FILE__, __LINE__, content_ + ": " + std::strerror(errno));
  return 0;
}

// The segments are [0, pre), [pre, pre + contentLength) and the two CRLF bytes after them. Offsets
// relative to the part may be negative or past its end, and each segment is clipped on its own.
int64_t HTHTTPMultipartPart::loadMutableData(std::string& buffer, int64_t offset, int64_t length,
                                             int64_t contentLength) const {
  int64_t appended = appendOverlap(buffer, pre_, 0, offset, length);
  int64_t contentStart = static_cast<int64_t>(pre_.size());
  if (type_ == HTHTTPMultipartType::Data) {
    appended += appendOverlap(buffer, content_, contentStart, offset, length);
  } else {
    int64_t from = std::max(offset, contentStart);
    int64_t to = std::min(offset + length, contentStart + contentLength);
    if (to > from) {
      // On failure, header bytes already appended stay in the buffer; the -1 tells the caller to
      // discard the range.
      if (!appendFileRange(buffer, content_, from - contentStart, to - from)) return -1;
      appended += to - from;
    }
  }
  appended += appendOverlap(buffer, post_, contentStart + contentLength, offset, length);
  return appended;
}

}  // namespace httpop

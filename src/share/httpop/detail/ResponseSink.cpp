/*
 * Stores a response body in memory or in a file, opening the file on the first write if open was
 * not called first. Each failure to open or write becomes an error in the HTHTTP error domain that
 * carries the path and the system's message.
 */
#include "share/httpop/detail/ResponseSink.h"

#include <cerrno>
#include <cstring>

#include "share/httpop/HTURLConnectionOperation.h"

namespace httpop::detail {

namespace {

plat::Error sinkError(const std::string& what, const std::string& path, int err) {
  return plat::Error(kHTHTTPErrorDomain, HTHTTPErrorResponseNotStored,
                     {{plat::kLocalizedDescriptionKey, plat::Value(what + " " + path + ": " + std::strerror(err))}});
}

}  // namespace

ResponseSink::~ResponseSink() { close(); }

bool ResponseSink::open() {
  if (opened_) return true;
  // The sink is marked opened before the attempt, so a failed open is not retried: later writes
  // find no file and return false, and the open error is kept.
  opened_ = true;
  if (filePath_.empty()) return true;
  file_ = std::fopen(filePath_.c_str(), "wb");
  if (!file_) {
    error_ = sinkError("cannot open the response file", filePath_, errno);
    return false;
  }
  return true;
}

bool ResponseSink::write(const std::string& chunk) {
  if (!opened_ && !open()) return false;
  if (filePath_.empty()) {
    memory_ += chunk;
    return true;
  }
  if (!file_) return false;
  // Buffered bytes are flushed here so a full disk shows at this chunk.
  if (std::fwrite(chunk.data(), 1, chunk.size(), file_) != chunk.size() || std::fflush(file_) != 0) {
    error_ = sinkError("cannot write the response file", filePath_, errno);
    return false;
  }
  return true;
}

void ResponseSink::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace httpop::detail

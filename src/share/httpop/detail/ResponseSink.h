#pragma once
// Where a response body goes: memory, or a file opened (created or
// truncated) when the response arrives. A write either takes the whole
// chunk or reports the failure; nothing is dropped quietly.

#include <cstdio>
#include <string>

#include "platform/core/Error.h"

namespace httpop::detail {

class ResponseSink {
 public:
  ResponseSink() = default;
  explicit ResponseSink(std::string filePath) : filePath_(std::move(filePath)) {}
  ~ResponseSink();
  ResponseSink(const ResponseSink&) = delete;
  ResponseSink& operator=(const ResponseSink&) = delete;

  const std::string& filePath() const { return filePath_; }
  // False with `error()` set when the file cannot be opened.
  bool open();
  // False with `error()` set when the chunk could not be stored whole.
  bool write(const std::string& chunk);
  void close();
  const std::string& memory() const { return memory_; }
  const plat::Error& error() const { return error_; }

 private:
  std::string filePath_;
  std::FILE* file_ = nullptr;
  bool opened_ = false;
  std::string memory_;
  plat::Error error_;
};

}  // namespace httpop::detail

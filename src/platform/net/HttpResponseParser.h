#pragma once
// Incremental parser of one HTTP/1.x response: status line, header fields
// and the body framed by Content-Length (64-bit), chunked coding or the end
// of the connection. It does no I/O: the caller feeds whatever bytes arrived
// and acts on the event each call returns. Interim 1xx responses are skipped,
// a few of them: a peer that keeps sending them ("102 Processing" again and
// again) would otherwise hold the exchange with no answer ever coming.
//
// Every call consumes a prefix of the input and returns one event:
//   NeedMore      all input consumed, nothing else to report;
//   HeadComplete  the head has been read (status, headers, framing known);
//                 no body byte has been consumed yet;
//   Body          `body` points at body bytes inside the input;
//   Complete      the message is done (further input is not consumed);
//   Error         malformed input or a limit was passed (see error()).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "platform/net/HttpHeaders.h"

namespace plat {

struct HttpParserLimits {
  size_t maxHeadBytes = 64 * 1024;
  size_t maxHeaderCount = 256;
  size_t maxChunkLineBytes = 1024;
  size_t maxTrailerBytes = 16 * 1024;
  // Interim responses (and blank lines) before the final head.
  size_t maxInterimResponses = 16;
  size_t maxInterimBytes = 64 * 1024;
};

class HttpResponseParser {
 public:
  enum class Event : uint8_t { NeedMore, HeadComplete, Body, Complete, Error };
  enum class Framing : uint8_t { None, Length, Chunked, UntilClose };

  // What one call made of the bytes it was given.
  struct Step {
    Event event = Event::NeedMore;
    size_t consumed = 0;
    const uint8_t* body = nullptr;
    size_t bodyLength = 0;
  };

  explicit HttpResponseParser(HttpParserLimits limits = {});

  // A response to HEAD carries no body whatever its headers say.
  void setHeadRequest(bool head) { headRequest_ = head; }

  Step feed(const uint8_t* data, size_t length);
  // The peer closed the connection. Completes a body read until close;
  // anything else unfinished is an error.
  Step connectionClosed();

  bool headComplete() const { return state_ > State::Head; }
  bool isComplete() const { return state_ == State::Done; }
  int statusCode() const { return status_; }
  const std::string& statusLine() const { return statusLine_; }
  const std::string& reasonPhrase() const { return reason_; }
  int minorVersion() const { return minorVersion_; }
  const HttpHeaders& headers() const { return headers_; }
  Framing framing() const { return framing_; }
  // The declared body length, when the response gives one.
  std::optional<uint64_t> contentLength() const { return contentLength_; }
  uint64_t bodyBytesSeen() const { return bodySeen_; }
  const std::string& error() const { return error_; }

 private:
  enum class State : uint8_t { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers, Done, Failed };

  Step fail(std::string message, size_t consumed);
  // Failures describe what in the head is wrong.
  Result<void> parseHead();
  Result<void> decideFraming();
  Step feedHead(const uint8_t* data, size_t length);

  HttpParserLimits limits_;
  bool headRequest_ = false;
  State state_ = State::Head;
  std::string buffer_;  // head, chunk-size line or trailers being collected
  int status_ = 0;
  int minorVersion_ = 1;
  std::string statusLine_;
  std::string reason_;
  HttpHeaders headers_;
  Framing framing_ = Framing::None;
  std::optional<uint64_t> contentLength_;
  uint64_t remaining_ = 0;  // of the sized body or the current chunk
  uint64_t bodySeen_ = 0;
  size_t trailerBytes_ = 0;
  size_t interimResponses_ = 0, interimBytes_ = 0;
  std::string error_;
};

}  // namespace plat

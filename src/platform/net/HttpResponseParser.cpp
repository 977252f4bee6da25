/*
 * Parses an HTTP/1.x response incrementally from whatever byte slices the caller feeds it; each
 * Step reports how many bytes were used. In the Head state, bytes collect in buffer_ until a blank
 * line, then parseHead() fills the status and fields, and decideFraming() picks how the body is
 * delimited and which state comes next. Body bytes are never copied: each Body step points into
 * the caller's own slice, so the caller must use them before reusing that memory, then feed again
 * from the consumed offset. Chunk framing lines reuse buffer_, and connectionClosed() settles a
 * body that ends with the connection.
 */
#include "platform/net/HttpResponseParser.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

// Token characters exclude controls, space, DEL, non-ASCII bytes and the listed separators, so a
// header name containing any of these is rejected.
bool isTokenChar(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  return !std::strchr("()<>@,;:\\\"/[]?={}", c);
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// A field's value with every bare CR made a space: the program copies
// values it is sent (a challenge's realm and nonce, a Location) into fields
// it sends, where a CR would end the line.
std::string fieldValue(std::string_view s) {
  std::string v = trim(s);
  std::replace(v.begin(), v.end(), '\r', ' ');
  return trim(v);
}

bool parseDecimal(std::string_view s, uint64_t& out) {
  // Nineteen digits at most, so the value cannot overflow 64 bits (nineteen nines is below 2^64);
  // an empty string or one with a sign fails.
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  out = v;
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends bytes up to and including the next '\n' to `line`; returns the
// number taken and whether the line is complete.
size_t takeLine(const uint8_t* data, size_t length, std::string& line, bool& complete) {
  const void* nl = std::memchr(data, '\n', length);
  size_t n = nl ? size_t(static_cast<const uint8_t*>(nl) - data) + 1 : length;
  line.append(reinterpret_cast<const char*>(data), n);
  complete = nl != nullptr;
  return n;
}

// Accepts "\r\n", a bare "\n" or no line end at all.
std::string_view withoutLineEnd(const std::string& line) {
  std::string_view v(line);
  if (!v.empty() && v.back() == '\n') v.remove_suffix(1);
  if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
  return v;
}

// A fault in the response head; the parser keeps only its description.
Error headError(const char* what) { return Error::withDescription("VXHttpResponseParserDomain", 1, what); }

}  // namespace

HttpResponseParser::HttpResponseParser(HttpParserLimits limits) : limits_(limits) {}

// Leaves the parser in Failed, so every later feed() returns Error again without reading any
// input.
HttpResponseParser::Step HttpResponseParser::fail(std::string message, size_t consumed) {
  state_ = State::Failed;
  error_ = std::move(message);
  return Step{Event::Error, consumed};
}

// buffer_ holds exactly one head, ending in its blank line; it is split into lines without their
// line ends, and trailing empty lines are dropped.
Result<void> HttpResponseParser::parseHead() {
  std::string_view head(buffer_);
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    size_t nl = head.find('\n');
    std::string_view line = head.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    head.remove_prefix(nl + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    return headError("empty response head");
  }
  std::string_view status = lines[0];
  // The status line needs at least "HTTP/1.x NNN" (12 characters), and any reason follows one
  // space: "HTTP/1.1 200 OK" gives code 200, minor version 1 and reason "OK".
  if (status.size() < 12 || status.substr(0, 7) != "HTTP/1." || status[7] < '0' || status[7] > '9' ||
      status[8] != ' ') {
    return headError("malformed status line");
  }
  int code = 0;
  for (int i = 9; i < 12; ++i) {
    if (status[i] < '0' || status[i] > '9') {
      return headError("malformed status code");
    }
    code = code * 10 + (status[i] - '0');
  }
  // Codes below 100, such as "099", are rejected, and a fourth digit fails because byte 12 is then
  // not a space.
  if (code < 100 || (status.size() > 12 && status[12] != ' ')) {
    return headError("malformed status code");
  }
  status_ = code;
  minorVersion_ = status[7] - '0';
  statusLine_ = std::string(status);
  reason_ = status.size() > 13 ? std::string(status.substr(13)) : std::string();
  // Cleared because an interim response parsed earlier by the same parser left its fields here.
  headers_.clear();
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line[0] == ' ' || line[0] == '\t') {
      if (headers_.empty()) {
        return headError("continuation line without a header");
      }
      // Folded value: joined with one space, as obsolete folding means.
      auto& fields = const_cast<std::vector<HttpHeaders::Field>&>(headers_.fields());
      fields.back().second += " " + fieldValue(line);
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      return headError("malformed header line");
    }
    for (size_t k = 0; k < colon; ++k) {
      if (!isTokenChar(static_cast<unsigned char>(line[k]))) {
        return headError("malformed header name");
      }
    }
    // maxHeaderCount limits fields, not lines: folded continuation lines extend the last field
    // instead of adding one.
    if (headers_.size() >= limits_.maxHeaderCount) {
      return headError("too many header fields");
    }
    headers_.add(std::string(line.substr(0, colon)), fieldValue(line.substr(colon + 1)));
  }
  return {};
}

Result<void> HttpResponseParser::decideFraming() {
  contentLength_.reset();
  // Transfer-Encoding takes precedence over Content-Length, and only its last coding decides:
  // "gzip, chunked" is chunked, while "chunked, gzip" is read until close.
  if (auto te = headers_.value("Transfer-Encoding")) {
    std::string_view codings(*te);
    size_t comma = codings.rfind(',');
    std::string last = trim(comma == std::string_view::npos ? codings : codings.substr(comma + 1));
    framing_ = equalsIgnoringCase(last, "chunked") ? Framing::Chunked : Framing::UntilClose;
  } else if (auto cl = headers_.value("Content-Length")) {
    // "5, 5" (a repeated field) is one length; differing values are an error.
    std::optional<uint64_t> length;
    std::string_view rest(*cl);
    while (true) {
      size_t comma = rest.find(',');
      uint64_t v;
      if (!parseDecimal(trim(rest.substr(0, comma)), v) || (length && *length != v)) {
        return headError("invalid Content-Length");
      }
      length = v;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    contentLength_ = length;
    framing_ = Framing::Length;
    remaining_ = *length;
  } else {
    framing_ = Framing::UntilClose;
  }
  // Responses to HEAD, and 204 and 304 responses, carry no body whatever their fields say; a zero
  // length means the same, so the parser goes straight to Done.
  if (headRequest_ || status_ == 204 || status_ == 304) framing_ = Framing::None;
  if (framing_ == Framing::Length && remaining_ == 0) framing_ = Framing::None;
  switch (framing_) {
    case Framing::None: state_ = State::Done; break;
    case Framing::Length:
    case Framing::UntilClose: state_ = State::Body; break;
    case Framing::Chunked: state_ = State::ChunkSize; break;
  }
  return {};
}

HttpResponseParser::Step HttpResponseParser::feedHead(const uint8_t* data, size_t length) {
  size_t used = 0;
  while (used < length) {
    size_t old = buffer_.size();
    // Up to four bytes past maxHeadBytes are taken so that the line ends closing a head near the
    // limit can still be seen; a buffer past the limit with no end found fails.
    size_t room = limits_.maxHeadBytes + 4 > old ? limits_.maxHeadBytes + 4 - old : 0;
    size_t take = std::min(length - used, room);
    buffer_.append(reinterpret_cast<const char*>(data + used), take);
    // Scanning restarts three bytes back so that an end split across feeds is still found, e.g.
    // "\r\n\r" already held and "\n" arriving now.
    size_t from = old >= 3 ? old - 3 : 0;
    size_t endOfHead = std::string::npos;
    for (size_t i = from; i < buffer_.size(); ++i) {
      if (buffer_[i] != '\n') continue;
      // The head ends at "\n\n" or at "\n\r\n", so heads with CRLF and heads with bare LF both
      // end.
      if (i >= 1 && buffer_[i - 1] == '\n') { endOfHead = i + 1; break; }
      if (i >= 2 && buffer_[i - 1] == '\r' && buffer_[i - 2] == '\n') { endOfHead = i + 1; break; }
    }
    if (endOfHead == std::string::npos) {
      if (buffer_.size() > limits_.maxHeadBytes) return fail("response head too large", used + take);
      used += take;
      continue;
    }
    // Leading blank lines before a status line are tolerated, and interim
    // responses skipped, within the interim limits.
    used += endOfHead - old;
    // Only the head's share of this slice counts as used; the rest is cut from buffer_ and read
    // again, either by the next pass (after an interim response) or by the caller's next feed().
    buffer_.resize(endOfHead);
    // A head made only of line ends, such as "\r\n\r\n", is skipped and counted against the
    // interim byte limit.
    if (buffer_.find_first_not_of("\r\n") == std::string::npos) {
      if ((interimBytes_ += endOfHead) > limits_.maxInterimBytes) return fail("interim responses too large", used);
      buffer_.clear();
      continue;
    }
    if (auto head = parseHead(); !head.ok()) return fail(head.error().localizedDescription(), used);
    buffer_.clear();
    // Interim 1xx heads are skipped, and the loop goes on with the next head in the same slice;
    // 101 is returned as the final head.
    if (status_ >= 100 && status_ < 200 && status_ != 101) {
      if (++interimResponses_ > limits_.maxInterimResponses) return fail("too many interim responses", used);
      if ((interimBytes_ += endOfHead) > limits_.maxInterimBytes) return fail("interim responses too large", used);
      continue;
    }
    if (auto framing = decideFraming(); !framing.ok()) return fail(framing.error().localizedDescription(), used);
    return Step{Event::HeadComplete, used};
  }
  return Step{Event::NeedMore, used};
}

HttpResponseParser::Step HttpResponseParser::feed(const uint8_t* data, size_t length) {
  size_t used = 0;
  for (;;) {
    switch (state_) {
      case State::Failed:
        return Step{Event::Error, used};
      case State::Done:
        return Step{Event::Complete, used};
      case State::Head:
        // feedHead handles the whole slice and returns as soon as the head completes, so any body
        // bytes after it come back through the caller's next feed().
        return feedHead(data, length);
      case State::Body: {
        // Each call returns at most one body slice: an until-close body takes everything
        // available, and a sized one at most remaining_, switching to Done when that reaches 0.
        size_t avail = length - used;
        if (avail == 0) return Step{Event::NeedMore, used};
        size_t n = avail;
        if (framing_ == Framing::Length) {
          n = size_t(std::min<uint64_t>(remaining_, avail));
          remaining_ -= n;
          if (remaining_ == 0) state_ = State::Done;
        }
        bodySeen_ += n;
        return Step{Event::Body, used + n, data + used, n};
      }
      case State::ChunkData: {
        size_t avail = length - used;
        if (avail == 0) return Step{Event::NeedMore, used};
        // Once a chunk's data is used up, ChunkDataEnd expects the empty line that follows it.
        size_t n = size_t(std::min<uint64_t>(remaining_, avail));
        remaining_ -= n;
        if (remaining_ == 0) state_ = State::ChunkDataEnd;
        bodySeen_ += n;
        return Step{Event::Body, used + n, data + used, n};
      }
      case State::ChunkSize:
      case State::ChunkDataEnd:
      case State::Trailers: {
        if (used == length) return Step{Event::NeedMore, used};
        bool complete = false;
        used += takeLine(data + used, length - used, buffer_, complete);
        size_t limit = state_ == State::Trailers ? limits_.maxTrailerBytes : limits_.maxChunkLineBytes;
        if (buffer_.size() > limit) return fail("chunk framing line too long", used);
        // An incomplete line stays in buffer_ so the next feed can append to it; the continue then
        // finds the slice used up and asks for more.
        if (!complete) continue;
        std::string_view line = withoutLineEnd(buffer_);
        if (state_ == State::ChunkDataEnd) {
          if (!line.empty()) return fail("missing line end after chunk data", used);
          buffer_.clear();
          state_ = State::ChunkSize;
        } else if (state_ == State::ChunkSize) {
          uint64_t size = 0;
          size_t i = 0;
          for (; i < line.size() && hexDigit(line[i]) >= 0; ++i) {
            // Sizes of 2^59 or more are refused before multiplying, so size*16+15 stays within 64
            // bits.
            if (size >> 59) return fail("chunk size too large", used);
            size = size * 16 + uint64_t(hexDigit(line[i]));
          }
          size_t j = i;
          while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) ++j;
          // Whitespace and then a ';' extension may follow the hex digits and are ignored: "1a
          // ;x=y" gives 26. A line with no digits, or with another character there, is malformed.
          if (i == 0 || (j < line.size() && line[j] != ';')) return fail("malformed chunk size", used);
          buffer_.clear();
          // A zero-size chunk ends the data, and its trailer lines follow.
          if (size == 0) {
            state_ = State::Trailers;
          } else {
            remaining_ = size;
            state_ = State::ChunkData;
          }
        } else {  // trailers: end at the first empty line
          if (line.empty()) {
            buffer_.clear();
            state_ = State::Done;
          } else {
            // Non-empty trailer lines are counted against maxTrailerBytes and dropped; they are
            // never added to the fields.
            trailerBytes_ += buffer_.size();
            buffer_.clear();
            if (trailerBytes_ > limits_.maxTrailerBytes) return fail("trailers too large", used);
          }
        }
        continue;
      }
    }
  }
}

// An until-close body ends normally here. In the Head state, an empty buffer means the peer sent
// no response at all; any other unfinished state means a truncated response.
HttpResponseParser::Step HttpResponseParser::connectionClosed() {
  if (state_ == State::Body && framing_ == Framing::UntilClose) state_ = State::Done;
  if (state_ == State::Done) return Step{Event::Complete, 0};
  if (state_ == State::Failed) return Step{Event::Error, 0};
  if (state_ == State::Head && buffer_.empty()) return fail("connection closed without a response", 0);
  return fail("connection closed before the response was complete", 0);
}

}  // namespace plat

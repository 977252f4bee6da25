// Feeds arbitrary bytes to the response parser, split at a point the first
// byte chooses, and checks its bookkeeping: events consume only what they
// were given, body bytes lie inside the input, a sized body never exceeds
// its declared length.
#include <cstdint>
#include <cstdlib>

#include "platform/net/HttpResponseParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t step = 1 + data[0] % 64;
  plat::HttpParserLimits limits;
  limits.maxHeadBytes = 4096;
  plat::HttpResponseParser p(limits);
  p.setHeadRequest(data[0] & 0x80);
  const uint8_t* in = data + 1;
  size_t left = size - 1;
  for (int guard = 0; guard < 100000; ++guard) {
    size_t n = left < step ? left : step;
    auto r = p.feed(in, n);
    if (r.consumed > n) abort();
    if (r.event == plat::HttpResponseParser::Event::Body && (r.body < in || r.body + r.bodyLength > in + n)) abort();
    in += r.consumed;
    left -= r.consumed;
    if (r.event == plat::HttpResponseParser::Event::Complete || r.event == plat::HttpResponseParser::Event::Error) break;
    if (r.event == plat::HttpResponseParser::Event::NeedMore && left == 0) {
      p.connectionClosed();
      break;
    }
  }
  if (p.contentLength() && p.framing() == plat::HttpResponseParser::Framing::Length &&
      p.bodyBytesSeen() > *p.contentLength())
    abort();
  return 0;
}

#include "platform/net/UrlReplyCollector.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/net/UrlConnection.h"

namespace plat {

namespace {

// Blanks what follows each token key up to the end of its value.
void blankTokenValues(std::string& text) {
  for (std::string_view key : {"oauth_token_secret=", "oauth_token=", "oauth_verifier="}) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
      const size_t start = at + key.size();
      const size_t end = text.find_first_of("&\r\n \"<", start);
      text.replace(start, (end == std::string::npos ? text.size() : end) - start, "…");
    }
  }
}

}  // namespace

bool UrlReplyCollector::begin(UrlConnection& connection, const UrlResponse& response) {
  response_ = response;
  error_.reset();
  return body_.begin(response.expectedContentLength) || stop(connection);
}

bool UrlReplyCollector::keep(UrlConnection& connection, std::string_view chunk) {
  return body_.append(chunk) || stop(connection);
}

void UrlReplyCollector::end() { body_.close(); }

bool UrlReplyCollector::stop(UrlConnection& connection) {
  connection.cancel();
  error_ = body_.error();
  body_.close();
  return false;
}

void UrlReplyCollector::didReceiveResponse(UrlConnection& connection, const UrlResponse& response) {
  if (!begin(connection, response)) done_ = true;
}

void UrlReplyCollector::didReceiveData(UrlConnection& connection, const std::string& data) {
  if (!done_ && !keep(connection, data)) done_ = true;
}

void UrlReplyCollector::didFinishLoading(UrlConnection&) {
  end();
  done_ = true;
}

void UrlReplyCollector::didFailWithError(UrlConnection&, const Error& error) {
  error_ = error;
  done_ = true;
}

std::string UrlReplyCollector::excerpt(std::string_view text) {
  // Blanked before the cut, so no part of a token survives at the edge; only
  // twice the excerpt is looked at, whatever the size of the text.
  std::string out(text.substr(0, 2 * kExcerptBytes));
  blankTokenValues(out);
  if (text.size() <= 2 * kExcerptBytes && out.size() <= kExcerptBytes) return out;
  const std::string size = format("… (%@ bytes in all)", std::to_string(text.size()));
  size_t cut = std::min(out.size(), kExcerptBytes - size.size());
  // Back up to the start of a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  return out.substr(0, cut) + size;
}

}  // namespace plat

/*
 * Implements the request setters as edits of the operation's request, and the response readers on
 * top of the base operation's response, received bytes and output file. The body is read through
 * `responseData`, which `responseString` and `responseJSON` then decode. The header readers read
 * `response()` and return empty, zero or -1 defaults while no response has arrived.
 */
#include <cctype>
#include <fstream>
#include <iterator>

#include "net/JsonCoder.h"
#include "platform/net/PercentEscape.h"
#include "share/httpop/HTHTTPOperation.h"
#include "share/httpop/detail/ErrorLog.h"

// The request and response conveniences of an HTTP operation: thin readers
// and writers of its request and of the response it received.

namespace httpop {

namespace {

std::string lowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The value of `charset` in a Content-Type header, without quotes.
std::string charsetOf(const std::string& contentType) {
  // Only the search runs on the lower-cased copy. Per-byte `tolower` keeps the length, so the
  // offset also fits the original, whose case is kept.
  std::string lower = lowerAscii(contentType);
  size_t at = lower.find("charset=");
  if (at == std::string::npos) return "";
  std::string value = contentType.substr(at + 8);
  // The value ends at the next ';'. Spaces and quotes are then trimmed: `text/html;
  // Charset="UTF-8"` gives UTF-8.
  value = value.substr(0, value.find(';'));
  while (!value.empty() && (value.back() == ' ' || value.back() == '"')) value.pop_back();
  while (!value.empty() && (value.front() == ' ' || value.front() == '"')) value.erase(0, 1);
  return value;
}

// Each byte at or above 0x80 becomes two UTF-8 bytes; 0xE9 becomes 0xC3 0xA9.
std::string latin1ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

const char* statusText(int code) {
  switch (code) {
    case 200: return "no error";
    case 201: return "created";
    case 202: return "accepted";
    case 204: return "no content";
    case 206: return "partial content";
    case 301: return "moved permanently";
    case 302: return "found";
    case 303: return "see other";
    case 304: return "not modified";
    case 307: return "temporary redirect";
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "request timed out";
    case 409: return "conflict";
    case 410: return "no longer exists";
    case 413: return "request too large";
    case 429: return "too many requests";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    default: break;
  }
  // Codes without their own text fall back to their class: 418 gives "client error", and 0 (no
  // response) gives "unknown".
  if (code >= 100 && code < 200) return "informational";
  if (code >= 200 && code < 300) return "success";
  if (code >= 300 && code < 400) return "redirected";
  if (code >= 400 && code < 500) return "client error";
  if (code >= 500 && code < 600) return "server error";
  return "unknown";
}

}  // namespace

// --- request

void HTHTTPOperation::setRequestTimeoutInterval(double seconds) {
  // Like the other request setters, this edits the stored request and affects only a request not
  // yet sent.
  editRequest([&](plat::UrlRequest& r) { r.timeoutInterval = seconds; });
}

void HTHTTPOperation::setRequestURL(const plat::Url& url) {
  editRequest([&](plat::UrlRequest& r) { r.url = url; });
}

void HTHTTPOperation::setRequestHeaders(plat::HttpHeaders headers) {
  editRequest([&](plat::UrlRequest& r) { r.headers = std::move(headers); });
}

void HTHTTPOperation::setRequestMethod(const std::string& method) {
  editRequest([&](plat::UrlRequest& r) { r.method = method; });
}

void HTHTTPOperation::addValue(const std::string& value, const std::string& header) {
  editRequest([&](plat::UrlRequest& r) {
    auto existing = r.headers.value(header);
    // A second value is joined to an existing one with a comma and no space: "a" then "b" gives
    // "a,b".
    r.headers.set(header, existing ? *existing + "," + value : value);
  });
}

void HTHTTPOperation::setValue(const std::string& value, const std::string& header) {
  editRequest([&](plat::UrlRequest& r) { r.headers.set(header, value); });
}

// --- response

std::optional<std::string> HTHTTPOperation::responseData() const {
  std::string memory = receivedData();
  // Bytes received in memory win; the output file is read only when none were kept in memory.
  if (!memory.empty()) return memory;
  std::string path = outputFile();
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    detail::logError(__FILE__, __LINE__, "cannot open the response file " + path);
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a read error fails here; an empty file is returned as an empty string.
  if (in.bad()) {
    detail::logError(__FILE__, __LINE__, "cannot read the response file " + path);
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> HTHTTPOperation::responseString() const {
  auto data = responseData();
  if (!data || data->empty()) return std::nullopt;
  std::string charset = lowerAscii(responseTextEncodingName());
  // The charset name is compared after lower-casing. Only these Latin-1 names are converted; any
  // other name, or none, goes on to the UTF-8 check.
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "iso_8859-1" || charset == "l1")
    return latin1ToUtf8(*data);
  // Bytes that are not valid UTF-8 give nothing rather than text.
  if (!plat::isValidUtf8(*data)) return std::nullopt;
  return data;
}

std::optional<plat::Value> HTHTTPOperation::responseJSON() const {
  auto data = responseData();
  if (!data || data->empty()) return std::nullopt;
  net::JsonCoder coder;
  auto parsed = coder.objectWithString(std::string_view(*data));
  if (!parsed) {
    // A parse failure is logged with the parser's description and yields nothing.
    detail::logError(__FILE__, __LINE__, parsed.error().localizedDescription());
    return std::nullopt;
  }
  return *parsed;
}

plat::HttpHeaders HTHTTPOperation::responseHeaders() const {
  auto r = response();
  return r ? r->headers : plat::HttpHeaders{};
}

int32_t HTHTTPOperation::responseStatusCode() const {
  auto r = response();
  return r ? r->statusCode : 0;
}

std::string HTHTTPOperation::responseStatusString() const { return statusText(responseStatusCode()); }

int64_t HTHTTPOperation::responseExpectedContentLength() const {
  auto r = response();
  // -1 stands for "unknown" when no response has arrived.
  return r ? r->expectedContentLength : -1;
}

std::string HTHTTPOperation::responseExpectedFileName() const {
  auto r = response();
  if (!r) return "";
  if (auto disposition = r->headers.value("Content-Disposition")) {
    size_t at = lowerAscii(*disposition).find("filename=");
    if (at != std::string::npos) {
      // The name runs from after "filename=" to the next ';'. Surrounding quotes are removed, then
      // the part after the last slash or backslash is kept: "a/b.txt" gives "b.txt".
      std::string name = disposition->substr(at + 9);
      name = name.substr(0, name.find(';'));
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      // Only the last component: a suggested name never names a folder.
      name = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
      if (!name.empty()) return name;
    }
  }
  const std::string& path = r->url.path();
  // Without a usable disposition name, the last URL path component is percent-decoded. If decoding
  // fails the raw text is kept, and "Unknown" is returned when nothing is left.
  std::string last = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (auto decoded = plat::percentUnescape(last)) last = *decoded;
  return last.empty() ? "Unknown" : last;
}

std::string HTHTTPOperation::responseMIMEType() const {
  auto r = response();
  return r ? r->mimeType() : "";
}

std::string HTHTTPOperation::responseTextEncodingName() const {
  auto r = response();
  if (!r) return "";
  auto type = r->headers.value("Content-Type");
  // This is the charset from the Content-Type header, or "" when there is no header or no charset
  // in it.
  return type ? charsetOf(*type) : "";
}

std::optional<plat::Url> HTHTTPOperation::responseURL() const {
  auto r = response();
  if (!r) return std::nullopt;
  return r->url;
}

}  // namespace httpop

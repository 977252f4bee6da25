/*
 * Works out the text encoding of a response and decodes its bytes to UTF-8 with iconv.
 * DRResponseEncoding takes the charset parameter of the Content-Type header and falls back to
 * "UTF-8" when there is none or iconv cannot convert from it. DRDecodeText converts the whole byte
 * string in one call and keeps the result only when all input was consumed and the output is valid
 * UTF-8.
 */
#include "share/oauth/DRResponseEncoding.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>

#include "platform/net/PercentEscape.h"

namespace share::oauth {
namespace {

// The "charset" parameter of a Content-Type value, unquoted, or "".
std::string charsetOf(const std::string& contentType) {
  size_t pos = 0;
  while ((pos = contentType.find(';', pos)) != std::string::npos) {
    // Moves past the ";" and then past any blanks, so "text/html; charset=utf-8" yields the
    // parameter name "charset".
    ++pos;
    while (pos < contentType.size() && contentType[pos] == ' ') ++pos;
    size_t eq = contentType.find('=', pos);
    if (eq == std::string::npos) break;
    std::string name = contentType.substr(pos, eq - pos);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t end = contentType.find(';', eq);
    std::string value = contentType.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    // A quoted value loses its quotes, so charset="utf-8" gives utf-8.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (name == "charset") return value;
  }
  return "";
}

bool known(const std::string& encoding) {
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

}  // namespace

std::string DRResponseEncoding(const plat::UrlResponse& response) {
  std::string charset = charsetOf(response.headers.value("Content-Type").value_or(""));
  if (charset.empty() || !known(charset)) return "UTF-8";
  return charset;
}

std::optional<std::string> DRDecodeText(std::string_view bytes, const std::string& encoding) {
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Reserves four output bytes per input byte plus 16. A conversion that runs out of room makes
  // iconv return -1, and then nothing is returned.
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  if (!plat::isValidUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace share::oauth

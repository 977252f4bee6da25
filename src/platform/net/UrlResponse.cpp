/*
 * Derives the bare media type: "Text/HTML; charset=utf-8" gives "text/html", and a missing
 * "Content-Type" gives "".
 */
#include "platform/net/UrlResponse.h"

#include <cctype>

namespace plat {

std::string UrlResponse::mimeType() const {
  std::string type = headers.value("Content-Type").value_or("");
  type = type.substr(0, type.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  while (!type.empty() && type.front() == ' ') type.erase(0, 1);
  for (auto& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type;
}

}  // namespace plat

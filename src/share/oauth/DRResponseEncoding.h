#pragma once
// The text encoding a response names ("charset" of its Content-Type) and the
// decoding of its body into UTF-8. Any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/UrlResponse.h"

namespace share::oauth {

// The response's character set when the system knows it, else "UTF-8".
std::string DRResponseEncoding(const plat::UrlResponse& response);
// `bytes` in `encoding` as UTF-8; nothing when they are not valid text in it.
std::optional<std::string> DRDecodeText(std::string_view bytes, const std::string& encoding);

}  // namespace share::oauth

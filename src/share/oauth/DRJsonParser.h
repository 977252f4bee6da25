#pragma once
// The Dropbox client's JSON reader: the one reader in its Dropbox dialect.

#include "net/JsonParser.h"

namespace share::oauth {

class DRJsonParser : public net::JsonParser {
 public:
  DRJsonParser() { setDialect(net::JsonDialect::Dropbox); }
};

}  // namespace share::oauth

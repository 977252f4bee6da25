#pragma once
// The Dropbox client's JSON writer: the one writer in its Dropbox dialect,
// refusing values nested deeper than 512 unless told otherwise.

#include "net/JsonParser.h"
#include "net/JsonWriter.h"

namespace share::oauth {

class DRJsonWriter : public net::JsonWriter {
 public:
  DRJsonWriter() {
    setDialect(net::JsonDialect::Dropbox);
    setMaxDepth(net::JsonParser::kDefaultMaxDepth);
  }
};

}  // namespace share::oauth

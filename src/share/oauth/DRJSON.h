#pragma once
// The Dropbox client's JSON facade: one reader and one writer in the Dropbox
// dialect; `setMaxDepth` binds both.

#include "net/JsonCoder.h"

namespace share::oauth {

class DRJSON : public net::JsonCoder {
 public:
  DRJSON() : net::JsonCoder(net::JsonDialect::Dropbox) {}
};

}  // namespace share::oauth

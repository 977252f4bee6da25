// Decodes arbitrary bytes with both decoders; every decoded result must
// encode and decode back to itself.
#include <cstdint>
#include <cstdlib>

#include "net/Base64Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using net::Base64Codec;
  if (auto d = Base64Codec::decodeBytes(data, size)) {
    auto e = Base64Codec::encodeData(*d);
    if (!e || Base64Codec::decodeData(*e) != d) abort();
  }
  if (auto d = Base64Codec::webSafeDecodeBytes(data, size)) {
    auto e = Base64Codec::webSafeEncodeData(*d, false);
    if (!e || Base64Codec::webSafeDecodeData(*e) != d) abort();
  }
  return 0;
}

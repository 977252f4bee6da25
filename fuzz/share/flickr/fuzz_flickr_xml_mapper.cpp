// Replies of the Flickr service: the mapper must end every input with a
// dictionary or one of its own errors, never crash or throw, and keep a
// mapped reply within its depth limit with no empty list in it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "share/flickr/FKXMLMapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  share::flickr::FKXMLMapperLimits limits;
  limits.maxDepth = 32;
  auto result = share::flickr::FKXMLMapper::dictionaryMappedFromXMLData(
      std::string_view(reinterpret_cast<const char*>(data), size), limits);
  if (!result) {
    if (result.error().domain() != share::flickr::kFKXMLMapperErrorDomain) std::abort();
    return 0;
  }
  // Walks the result with a work list of (value, depth).
  std::vector<std::pair<const plat::Value*, size_t>> work;
  for (auto& [name, value] : *result) work.emplace_back(&value, 1);
  while (!work.empty()) {
    auto [value, depth] = work.back();
    work.pop_back();
    if (depth > limits.maxDepth + 1) std::abort();
    if (value->isArray()) {
      if (value->asArray().empty()) std::abort();
      for (auto& item : value->asArray()) work.emplace_back(&item, depth);
    } else if (value->isDictionary()) {
      for (auto& [name, child] : value->asDictionary()) work.emplace_back(&child, depth + 1);
    } else if (!value->isString()) {
      std::abort();
    }
  }
  return 0;
}

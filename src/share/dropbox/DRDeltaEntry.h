#pragma once
// One change of a delta listing: a lower-cased path and its new metadata, or
// none for a deletion. Immutable, any thread.

#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "share/dropbox/DRMetadata.h"

namespace share::dropbox {

class DRDeltaEntry {
 public:
  // [path, entry dictionary or null].
  explicit DRDeltaEntry(const plat::Array& pair);
  static DRDeltaEntry decode(const plat::Dictionary& archive);
  plat::Dictionary encode() const;

  const std::string& lowercasePath() const { return lowercasePath_; }
  const std::optional<DRMetadata>& metadata() const { return metadata_; }
  bool operator==(const DRDeltaEntry& other) const {
    return lowercasePath_ == other.lowercasePath_ && metadata_ == other.metadata_;
  }

 private:
  DRDeltaEntry() = default;
  std::string lowercasePath_;
  std::optional<DRMetadata> metadata_;
};

}  // namespace share::dropbox

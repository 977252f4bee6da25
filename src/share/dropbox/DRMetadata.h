#pragma once
// A file or folder entry of the Dropbox web interface, read from its JSON
// dictionary; archivable as a dictionary of fields. Dates read only in the
// layout "Sat, 21 Aug 2010 22:31:20 +0000", whatever the process locale.
// Immutable, any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace share::dropbox {

class DRMetadata {
 public:
  DRMetadata() = default;
  explicit DRMetadata(const plat::Dictionary& dictionary);
  // From an archive made by `encode`.
  static DRMetadata decode(const plat::Dictionary& archive);
  plat::Dictionary encode() const;

  // Date text of the service, seconds since 1970; nothing for other layouts.
  static std::optional<double> parseDate(const std::string& text);

  bool thumbnailExists() const { return thumbnailExists_; }
  int64_t totalBytes() const { return totalBytes_; }
  const std::optional<double>& lastModifiedDate() const { return lastModifiedDate_; }
  const std::optional<double>& clientMtime() const { return clientMtime_; }
  const std::string& path() const { return path_; }
  bool isDirectory() const { return isDirectory_; }
  const std::optional<std::vector<DRMetadata>>& contents() const { return contents_; }
  const std::string& hash() const { return hash_; }
  const std::string& humanReadableSize() const { return humanReadableSize_; }
  const std::string& root() const { return root_; }
  const std::string& icon() const { return icon_; }
  const std::string& rev() const { return rev_; }
  int64_t revision() const { return revision_; }
  bool isDeleted() const { return isDeleted_; }
  // The last component of the path.
  std::string filename() const;

  // Entries are the same entry when their revisions are.
  bool operator==(const DRMetadata& other) const { return rev_ == other.rev_; }

 private:
  bool thumbnailExists_ = false;
  int64_t totalBytes_ = 0;
  std::optional<double> lastModifiedDate_, clientMtime_;
  std::string path_;
  bool isDirectory_ = false;
  std::optional<std::vector<DRMetadata>> contents_;
  std::string hash_, humanReadableSize_, root_, icon_, rev_;
  int64_t revision_ = 0;
  bool isDeleted_ = false;
};

}  // namespace share::dropbox

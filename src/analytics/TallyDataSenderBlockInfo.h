#pragma once
// One stored report block: the report's bytes in a file of the client's
// files folder named by the block's identifier (an upper-case UUID), and
// the record the index keeps of it. Agent queue only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analytics/TallyProtocolData.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace analytics {

class TallyDataSenderBlockInfo {
 public:
  // Writes `data` atomically into a new block file; null when it could not
  // be written (logged).
  static std::shared_ptr<TallyDataSenderBlockInfo> create(const Bytes& data, const plat::Date& now);
  // A record of a file already there (a block whose index entry was lost).
  static std::shared_ptr<TallyDataSenderBlockInfo> adopt(const std::string& identifier);
  static plat::Result<std::shared_ptr<TallyDataSenderBlockInfo>> fromArchive(const plat::Value& archive);
  plat::Value archive() const;

  // An identifier has the form of the names this class gives its files.
  static bool isBlockIdentifier(const std::string& name);
  static std::string pathFor(const std::string& identifier);

  TallyDataSenderBlockInfo(std::string identifier, uint32_t dataSize, plat::Date creationDate)
      : identifier_(std::move(identifier)), dataSize_(dataSize), creationDate_(creationDate) {}

  const std::string& identifier() const { return identifier_; }
  uint32_t dataSize() const { return dataSize_; }
  const plat::Date& creationDate() const { return creationDate_; }
  std::string path() const { return pathFor(identifier_); }

  // The block's bytes; none when the file is missing or unreadable.
  std::optional<Bytes> data() const;
  // Rewrites the file atomically.
  bool setData(const Bytes& data);
  // True when the file is gone afterwards.
  bool deletePersistentData() const;
  // "Block [<identifier>, <creation date>]".
  std::string description() const;

 private:
  std::string identifier_;
  uint32_t dataSize_ = 0;
  plat::Date creationDate_;
};

}  // namespace analytics

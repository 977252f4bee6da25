#pragma once
// The persistent index of stored report blocks: per data key, its blocks
// oldest first, and whether any upload of this installation was ever
// acknowledged. Kept as the archive "TallySenderIndex.info" in the client's
// files folder, rewritten whole after every change. Agent queue only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace analytics {

class TallyDataSenderBlockInfo;

class TallyDataSenderIndex {
 public:
  using Blocks = std::vector<std::shared_ptr<TallyDataSenderBlockInfo>>;
  static constexpr const char* kFileName = "TallySenderIndex.info";
  static constexpr size_t kMaxBlocksPerKey = 50;

  // The index read back, or a new empty one when there is none or it does
  // not read back. Block files that no entry names (the index was lost, or
  // the process died between writing a block and saving the index) are
  // taken back under `currentKey`, oldest first, so no stored report is
  // orphaned; a writer's leftover temporary files are removed.
  static std::unique_ptr<TallyDataSenderIndex> instantiatedIndex(const std::string& currentKey);
  static std::string filePath();

  bool saveState() const;
  void addBlockInfo(std::shared_ptr<TallyDataSenderBlockInfo> block, const std::string& dataKey);
  // Removes the entry (the file is the caller's); saves when it was there.
  void removeBlockInfoWithIdentifier(const std::string& identifier, const std::string& dataKey);
  // Drops every other key with its block files.
  void setupForCurrentDataKey(const std::string& dataKey);
  // Keeps the newest 50 of the key; true when it dropped any.
  bool discardOutdatedBlocksForDataKey(const std::string& dataKey);
  Blocks notSentBlocksForDataKey(const std::string& dataKey) const;

  bool sentReportSuccessfully() const { return sentReportSuccessfully_; }
  void setSentReportSuccessfully(bool v) { sentReportSuccessfully_ = v; }
  const std::map<std::string, Blocks>& indexMap() const { return indexMap_; }
  std::string description() const;

 private:
  plat::Value archive() const;
  static std::unique_ptr<TallyDataSenderIndex> fromArchive(const plat::Value& archive);
  // Returns whether any file was taken back.
  bool adoptOrphanedBlocks(const std::string& currentKey);

  std::map<std::string, Blocks> indexMap_;
  bool sentReportSuccessfully_ = false;
};

}  // namespace analytics

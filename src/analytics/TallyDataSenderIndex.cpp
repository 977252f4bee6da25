/*
 * Keeps the persistent index that maps each data key to its stored blocks, oldest first, together
 * with the flag that records whether an upload was ever acknowledged. The index is read back from
 * its archive at start-up, after which block files with no entry are taken back under the current
 * key. Every change (add, remove, dropping other keys, trimming to 50) rewrites the whole archive
 * through `saveState`.
 */
#include "analytics/TallyDataSenderIndex.h"

#include <dirent.h>

#include <algorithm>
#include <set>

#include "analytics/TallyArchive.h"
#include "analytics/TallyDataSenderBlockInfo.h"
#include "analytics/TallyUtil.h"
#include "platform/store/AtomicFile.h"

namespace analytics {

namespace {

constexpr const char* kIndexKey = "index";
constexpr const char* kSentKey = "TallySentReportSuccessfulKey";

std::vector<std::string> filesFolderNames() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(TallyUtil::filePathDirectory().c_str());
  // A folder that cannot be opened yields no names, so nothing is adopted and no temporaries are
  // cleared.
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// The block a writer's temporary file belongs to (".<identifier>.tmp.XXXXXX"), or "".
std::string temporaryOwner(const std::string& name) {
  constexpr size_t kIdLength = 36;
  // The shortest accepted name is 42 characters (dot, 36-character identifier, ".tmp." and at
  // least one more character); ".tmp." must start right after the identifier, at offset 37.
  if (name.size() < kIdLength + 6 || name[0] != '.' || name.compare(kIdLength + 1, 5, ".tmp.") != 0) return {};
  std::string identifier = name.substr(1, kIdLength);
  return TallyDataSenderBlockInfo::isBlockIdentifier(identifier) ? identifier : std::string();
}

}  // namespace

std::string TallyDataSenderIndex::filePath() { return TallyUtil::filePathDirectory() + "/" + kFileName; }

std::unique_ptr<TallyDataSenderIndex> TallyDataSenderIndex::instantiatedIndex(const std::string& currentKey) {
  std::unique_ptr<TallyDataSenderIndex> index;
  // An archive that is not a dictionary gives null here, and the index then starts empty.
  if (auto archive = TallyUtil::safeUnarchiveObjectWithFile(filePath())) index = fromArchive(*archive);
  if (index) TallyUtil::log(3, "TallySender restored from index: %@", index->description());
  else index = std::make_unique<TallyDataSenderIndex>();
  // Orphans are looked for only when a key exists, and the index is saved only when a file was
  // actually taken back.
  if (!currentKey.empty() && index->adoptOrphanedBlocks(currentKey)) index->saveState();
  return index;
}

std::unique_ptr<TallyDataSenderIndex> TallyDataSenderIndex::fromArchive(const plat::Value& archive) {
  if (!archive.isDictionary()) return nullptr;
  auto index = std::make_unique<TallyDataSenderIndex>();
  index->sentReportSuccessfully_ = archive[kSentKey].asBool();
  for (const auto& [key, list] : archive[kIndexKey].asDictionary()) {
    // The key is created even if none of its entries reads back, so it stays in the map with an
    // empty list.
    Blocks& blocks = index->indexMap_[key];
    for (const auto& entry : list.asArray()) {
      // An entry that does not read back is left out; its file, if any, is
      // taken back as an orphan.
      if (auto block = TallyDataSenderBlockInfo::fromArchive(entry)) blocks.push_back(*block);
    }
  }
  return index;
}

plat::Value TallyDataSenderIndex::archive() const {
  plat::Dictionary map;
  for (const auto& [key, blocks] : indexMap_) {
    plat::Array list;
    for (const auto& block : blocks) list.push_back(block->archive());
    map[key] = plat::Value(std::move(list));
  }
  return plat::Value(plat::Dictionary{{kIndexKey, plat::Value(std::move(map))}, {kSentKey, plat::Value(sentReportSuccessfully_)}});
}

bool TallyDataSenderIndex::adoptOrphanedBlocks(const std::string& currentKey) {
  // Identifiers known under any key are collected, so a file listed under another key is never
  // adopted a second time.
  std::set<std::string> known;
  for (const auto& [key, blocks] : indexMap_)
    for (const auto& block : blocks) known.insert(block->identifier());
  Blocks adopted;
  for (const auto& name : filesFolderNames()) {
    if (std::string owner = temporaryOwner(name); !owner.empty()) {
      // Each temporary file is handed to the cleanup for its block's path and then skipped, so it
      // is never adopted as a block.
      plat::removeStaleTemporaries(TallyDataSenderBlockInfo::pathFor(owner));
      continue;
    }
    if (!TallyDataSenderBlockInfo::isBlockIdentifier(name) || known.count(name)) continue;
    if (auto block = TallyDataSenderBlockInfo::adopt(name)) {
      TallyUtil::log(2, "Tally: block [%@] found without an index entry", name);
      adopted.push_back(std::move(block));
    }
  }
  if (adopted.empty()) return false;
  Blocks& blocks = indexMap_[currentKey];
  blocks.insert(blocks.end(), adopted.begin(), adopted.end());
  // The stable sort puts the merged list in creation-date order. Blocks with equal dates keep
  // their earlier order, so existing entries stay ahead of adopted ones.
  std::stable_sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) {
    return a->creationDate().secondsSince1970 < b->creationDate().secondsSince1970;
  });
  return true;
}

bool TallyDataSenderIndex::saveState() const {
  auto bytes = TallyArchive::archivedData(archive());
  if (!bytes) {
    TallyUtil::handleException(bytes.error());
    return false;
  }
  if (auto written = plat::writeFileAtomically(filePath(), *bytes); !written.ok()) {
    TallyUtil::handleException(written.error());
    return false;
  }
  return true;
}

void TallyDataSenderIndex::addBlockInfo(std::shared_ptr<TallyDataSenderBlockInfo> block, const std::string& dataKey) {
  // New blocks go at the end, which keeps each list oldest first. The result of `saveState` is not
  // checked.
  indexMap_[dataKey].push_back(std::move(block));
  saveState();
}

void TallyDataSenderIndex::removeBlockInfoWithIdentifier(const std::string& identifier, const std::string& dataKey) {
  auto it = indexMap_.find(dataKey);
  // A missing key or identifier returns without saving.
  if (it == indexMap_.end()) return;
  Blocks& blocks = it->second;
  auto found = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) { return b->identifier() == identifier; });
  if (found == blocks.end()) return;
  blocks.erase(found);
  saveState();
}

void TallyDataSenderIndex::setupForCurrentDataKey(const std::string& dataKey) {
  bool removed = false;
  for (auto it = indexMap_.begin(); it != indexMap_.end();) {
    if (it->first == dataKey) {
      ++it;
      continue;
    }
    for (const auto& block : it->second) block->deletePersistentData();
    it = indexMap_.erase(it);
    removed = true;
  }
  // Trimming to 50 happens here only when another key was dropped.
  // `discardOutdatedBlocksForDataKey` saves the index when it trims, so `saveState` is called only
  // when it did not.
  if (removed && !discardOutdatedBlocksForDataKey(dataKey)) saveState();
}

bool TallyDataSenderIndex::discardOutdatedBlocksForDataKey(const std::string& dataKey) {
  if (dataKey.empty()) return false;
  auto it = indexMap_.find(dataKey);
  // With 53 blocks, excess is 3: the files of blocks 0 to 2 (the oldest) are deleted, those
  // entries are erased, and the index is saved. A key with 50 or fewer blocks, or an empty key,
  // returns false without saving.
  if (it == indexMap_.end() || it->second.size() <= kMaxBlocksPerKey) return false;
  Blocks& blocks = it->second;
  size_t excess = blocks.size() - kMaxBlocksPerKey;
  for (size_t i = 0; i < excess; ++i) {
    TallyUtil::log(3, "Tally: discard outdated block id [%@]", blocks[i]->identifier());
    blocks[i]->deletePersistentData();
  }
  blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(excess));
  saveState();
  return true;
}

TallyDataSenderIndex::Blocks TallyDataSenderIndex::notSentBlocksForDataKey(const std::string& dataKey) const {
  auto it = indexMap_.find(dataKey);
  // The vector is returned by value, so callers get a copy of the list whose pointers share the
  // same block records.
  return it == indexMap_.end() ? Blocks{} : it->second;
}

std::string TallyDataSenderIndex::description() const {
  std::string text = plat::format("TallyDataSenderIndex sent[%d]", int(sentReportSuccessfully_));
  // For example, "TallyDataSenderIndex sent[1] <key>:3".
  for (const auto& [key, blocks] : indexMap_) text += plat::format(" %@:%lu", key, blocks.size());
  return text;
}

}  // namespace analytics

/*
 * Manages one stored report block: a record of identifier, byte size and creation date, plus a
 * file in the client's files folder named by that identifier. `create` writes a new file, `adopt`
 * builds a record from a file already on disk, and `fromArchive`/`archive` move the record in and
 * out of the index's archive. Identifiers are checked against a fixed upper-case UUID shape before
 * they are used as file names.
 */
#include "analytics/TallyDataSenderBlockInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "analytics/TallyUtil.h"
#include "analytics/detail/ArchiveFields.h"
#include "platform/store/AtomicFile.h"

namespace analytics {

std::shared_ptr<TallyDataSenderBlockInfo> TallyDataSenderBlockInfo::create(const Bytes& data, const plat::Date& now) {
  std::string identifier = TallyUtil::generateCFUUID();
  auto block = std::make_shared<TallyDataSenderBlockInfo>(identifier, static_cast<uint32_t>(data.size()), now);
  // A block is returned only when its identifier is non-empty and its file was written; otherwise
  // the caller gets null and nothing is stored.
  if (identifier.empty() || !block->setData(data)) {
    TallyUtil::log(2, "Failed to create TallyDataSenderBlockInfo for data size %lu", data.size());
    return nullptr;
  }
  return block;
}

std::shared_ptr<TallyDataSenderBlockInfo> TallyDataSenderBlockInfo::adopt(const std::string& identifier) {
  struct stat st {};
  // Only an existing regular file is adopted. The file's modification time becomes the creation
  // date, which the index uses to sort adopted blocks; for example, tv_sec 100 and tv_nsec
  // 500000000 give 100.5.
  if (::stat(pathFor(identifier).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  double modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
  return std::make_shared<TallyDataSenderBlockInfo>(identifier, static_cast<uint32_t>(st.st_size),
                                                    plat::Date{modified});
}

plat::Result<std::shared_ptr<TallyDataSenderBlockInfo>> TallyDataSenderBlockInfo::fromArchive(
    const plat::Value& archive) {
  detail::ArchiveFields fields(archive, "TallyDataSenderBlockInfo");
  std::string identifier = fields.string("identifier");
  int32_t size = fields.int32("dataSize");
  plat::Date created = fields.date("creationDate");
  // The identifier names a file of the files folder: nothing else is let in.
  if (fields.status() && !isBlockIdentifier(identifier)) fields.fail("identifier", "not a block identifier");
  // When any field is missing or the identifier is rejected, the error status is returned instead
  // of a record.
  VX_TRY(fields.status());
  return std::make_shared<TallyDataSenderBlockInfo>(identifier, static_cast<uint32_t>(size), created);
}

plat::Value TallyDataSenderBlockInfo::archive() const {
  return plat::Value(plat::Dictionary{{"identifier", plat::Value(identifier_)},
                                      {"dataSize", plat::Value(static_cast<long long>(dataSize_))},
                                      {"creationDate", plat::Value(creationDate_)}});
}

bool TallyDataSenderBlockInfo::isBlockIdentifier(const std::string& name) {
  // Exactly 36 characters are required, with hyphens at 8, 13, 18 and 23 and upper-case hex digits
  // elsewhere. Lower-case hex is rejected, and so are the directory entries "." and "..".
  if (name.size() != 36) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::string TallyDataSenderBlockInfo::pathFor(const std::string& identifier) {
  return TallyUtil::filePathDirectory() + "/" + identifier;
}

std::optional<Bytes> TallyDataSenderBlockInfo::data() const {
  auto bytes = plat::readFile(path());
  if (!bytes) return std::nullopt;
  return Bytes(bytes->begin(), bytes->end());
}

bool TallyDataSenderBlockInfo::setData(const Bytes& data) {
  // `dataSize_` is updated only after the atomic write succeeds; on failure the error is passed to
  // the exception handler and the old size stays.
  if (auto written = plat::writeFileAtomically(path(), std::string(data.begin(), data.end())); !written.ok()) {
    TallyUtil::handleException(written.error());
    return false;
  }
  dataSize_ = static_cast<uint32_t>(data.size());
  return true;
}

bool TallyDataSenderBlockInfo::deletePersistentData() const {
  // A file that is already missing counts as deleted, so deleting the same block twice still
  // reports true.
  return ::unlink(path().c_str()) == 0 || errno == ENOENT;
}

std::string TallyDataSenderBlockInfo::description() const {
  return plat::format("Block [%@, %@]", identifier_, plat::Value(creationDate_));
}

}  // namespace analytics

#include "store/catalog/VXPendingRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/core/Descriptor.h"
#include "platform/core/Log.h"
#include "platform/core/Uuid.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/PropertyList.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/catalog/VXPackFolderClaim.h"

namespace store::VXPendingRecord {

namespace {

namespace fs = std::filesystem;

// A record file holds a dictionary: the token under "token", the record
// under "record". A file of any other shape is none of this program's.
constexpr const char* kTokenField = "token";
constexpr const char* kRecordField = "record";

plat::Array notedTokens() {
  return plat::UserDefaults::standard().arrayForKey(kTokensKey).value_or(plat::Array{});
}

bool isNoted(const plat::Array& tokens, const std::string& token) {
  return !token.empty() && std::any_of(tokens.begin(), tokens.end(), [&](const plat::Value& v) {
           return v.isString() && v.asString() == token;
         });
}

// Takes `gone` off the noted tokens in memory; the caller's next write of
// the defaults stores it, with whatever else that write holds.
void dropTokens(const std::vector<std::string>& gone) {
  plat::Array tokens = notedTokens();
  std::erase_if(tokens, [&](const plat::Value& v) {
    return !v.isString() || std::find(gone.begin(), gone.end(), v.asString()) != gone.end();
  });
  plat::UserDefaults::standard().setObject(plat::Value(tokens), kTokensKey);
}

struct Carried {
  std::string token;
  std::optional<plat::Dictionary> record;
};

// A pack folder held open by its descriptor: the file read is the one
// removed, even when another unpack of the pack puts its own folder in the
// place meanwhile. Nothing writes into a folder once it is in place (an
// unpack leaves its file in its own unpacked folder), so a file read here
// is the file still there when it is removed.
class HeldFolder {
 public:
  explicit HeldFolder(const std::string& folder)
      : fd_(plat::retryOnInterrupt([&] { return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); })) {}

  Carried carried() const {
    if (!fd_) return {};
    auto read = plat::readPropertyListFile("/proc/self/fd/" + std::to_string(fd_.get()) + "/" + kFileName);
    if (!read.ok() || !read.value().isDictionary()) return {};
    const plat::Dictionary& file = read.value().asDictionary();
    Carried out;
    if (auto t = file.find(kTokenField); t != file.end() && t->second.isString()) out.token = t->second.asString();
    if (auto r = file.find(kRecordField); r != file.end() && r->second.isDictionary())
      out.record = r->second.asDictionary();
    return out;
  }
  void removeFile() const {
    if (fd_) (void)::unlinkat(fd_.get(), kFileName, 0);
  }

 private:
  plat::Descriptor fd_;
};

// Why the record a folder named `name` carries is not taken, or unset when
// it is: a file whose token the defaults do not hold was not left by this
// program; one of another folder's pack is none an unpack leaves; and a
// record never replaces another product's installed in its folder.
std::optional<std::string> refusalOf(const Carried& carried, const std::string& name, const plat::Array& tokens) {
  if (!carried.record || !isNoted(tokens, carried.token)) return "this program did not leave it";
  const std::string pack = VXDownloadRecords::textOf(*carried.record, "pack");
  if (pose::VXStoreLayout::deletingPathExtension(pack) != name) return "it is the record of " + pack;
  const std::string product = VXDownloadRecords::textOf(*carried.record, "productId");
  return packFolderHeldByAnother(pack, product, VXDownloadRecords::all());
}

}  // namespace

std::string newToken() {
  const std::string token = plat::Uuid::randomString();
  plat::Array tokens = notedTokens();
  tokens.emplace_back(token);
  auto& defaults = plat::UserDefaults::standard();
  defaults.setObject(plat::Value(tokens), kTokensKey);
  // A failed write is logged by the defaults; the pack then goes in place
  // as ever, only a kill before its record leaves the folder unrecorded.
  (void)defaults.synchronize();
  return token;
}

plat::Result<void> leave(const std::string& folder, const plat::Dictionary& record, const std::string& token) {
  const plat::Dictionary file{{kTokenField, token}, {kRecordField, record}};
  return plat::writeFileAtomically(folder + "/" + kFileName, plat::writePropertyList(plat::Value(file)));
}

void settle(const std::string& folder, const plat::Dictionary& record, const std::string& token) {
  // The token goes in the record's own write: both are stored or neither.
  dropTokens({token});
  // Kept when the defaults could not be stored: the next start tries again.
  if (!VXDownloadRecords::addRecord(record)) {
    plat::logf("VXPendingRecord: the record of %@ was not stored; it waits in its folder",
               fs::path(folder).filename().string());
    return;
  }
  const HeldFolder held(folder);
  if (held.carried().token == token) held.removeFile();
}

void forget(const std::string& token) {
  dropTokens({token});
  (void)plat::UserDefaults::standard().synchronize();
}

std::vector<std::string> carriers(const std::string& storeFolder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(storeFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (pose::VXStoreLayout::isStoreOwnName(name) || !fs::is_directory(it->symlink_status())) continue;
    const std::string folder = it->path().string();
    if (fs::is_regular_file(fs::symlink_status(folder + "/" + kFileName, ec))) out.push_back(folder);
  }
  return out;
}

void takeCarried(const std::vector<std::string>& folders) {
  // The tokens noted before now are earlier runs': the start runs before
  // this run's first unpack.
  const plat::Array tokens = notedTokens();
  for (const auto& folder : folders) {
    const HeldFolder held(folder);
    const Carried carried = held.carried();
    const std::string name = fs::path(folder).filename().string();
    if (auto refusal = refusalOf(carried, name, tokens)) {
      plat::logf("VXPendingRecord: the record file in %@ is removed untaken: %@", name, *refusal);
      held.removeFile();
      continue;
    }
    settle(folder, *carried.record, carried.token);
  }
  std::vector<std::string> earlier;
  for (const auto& token : tokens)
    if (token.isString()) earlier.push_back(token.asString());
  if (earlier.empty()) return;
  dropTokens(earlier);
  (void)plat::UserDefaults::standard().synchronize();
}

}  // namespace store::VXPendingRecord

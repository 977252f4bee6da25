#pragma once
// Where packs lie on the device. Downloaded packs are unpacked into
// caches/"store"/<pack name less extension>/, their documents into the
// catalogue folder caches/"store"/"vexlo_pro_store"/<pack name>. Built-in
// packs and pictures are named "bundle://" + a resource name.
//
// Names come from pack documents and download records, that is from outside:
// every helper that turns a name into a path refuses a name that would leave
// its folder (absolute, or with a ".." component), and a pack whose folder
// would be one of the store's own files: the catalogue folder, the
// downloaded archives (the catalogues' and every pack's) and the unpack's
// staging folders. So no catalogue entry can make its pack replace them.
// Names are compared as a file system that folds case would compare them
// (vfat, exFAT, NTFS, APFS, casefolded ext4 folders): Unicode case folding
// over one normalisation form, so "VEXLO_PRO_STORE.xml",
// "vexlo_pro_ſtore.xml" (a long s) or "vexlo_pro_store..xml" is refused
// too; and a pack whose folder or archive name would be longer than the
// store folder's file system takes is refused before anything is
// downloaded for it.

#include <optional>
#include <string>

namespace pose {

namespace VXStoreLayout {

inline constexpr const char* kBundlePrefix = "bundle://";
inline constexpr const char* kCatalogueFolderName = "vexlo_pro_store";
// The store folder's own files besides the catalogue folder: where the
// catalogue archives download to, the ending of a pack's downloaded archive
// (after the pack's folder name), and the beginnings of the unpack's
// folders (its staging folder, and the one an old folder is parked in while
// it is replaced on a file system that cannot exchange folders).
inline constexpr const char* kCatalogueArchiveName = "xml_temp.zip";
inline constexpr const char* kReviewArchiveName = "xml_temp_review.zip";
inline constexpr const char* kPackArchiveSuffix = ".download.zip";
inline constexpr const char* kUnpackFolderPrefix = ".unpack-";
inline constexpr const char* kReplacedFolderPrefix = ".replaced-";

// caches + "/store".
std::string storeFolder();
// caches + "/store/vexlo_pro_store".
std::string catalogueFolder();

bool hasBundlePrefix(const std::string& address);
// The address with every "bundle://" removed.
std::string removeBundlePrefix(const std::string& address);

// True for a non-empty relative path none of whose components is "..".
bool isContainedRelativePath(const std::string& path);
// True for a single file name: contained and without "/".
bool isPlainFileName(const std::string& name);

// The name less its path extension ("girls.xml" -> "girls").
std::string deletingPathExtension(const std::string& name);

// The longest file name, in bytes, a pack's folder or archive may have: the
// store folder's file system's own limit (143 on an encrypted home, 255 on
// most), asked each time; kMaxFileNameBytes where the folder is not there
// yet or its file system names none.
inline constexpr size_t kMaxFileNameBytes = 255;
size_t maxFileNameBytes();
// Tests stand in for the file system's answer: `limit` is asked with the
// store folder's path (-1: no answer). Null restores the file system's;
// returns the previous one.
using FileNameLimit = long (*)(const std::string& folder);
FileNameLimit setFileNameLimit(FileNameLimit limit);
// What tells one pack's downloads apart in their archives' names:
// "<folder>.<uuid>.download.zip"; its length in bytes.
inline constexpr size_t kArchiveTagBytes = 36;
// A name of the store folder as a file system that folds case compares it:
// without the trailing dots and spaces that vfat drops ("Girls. " and
// "girls" name one folder there), in one normalisation form (composed and
// decomposed accents alike), case folded in full ("Girlſ", "GIRLS" and
// "girls" alike). A name that is not UTF-8 text has only its ASCII letters
// folded.
std::string folderKey(const std::string& name);

// The document of a downloaded pack: catalogue folder + "/" + pack; unset
// when `pack` is not a plain file name.
std::optional<std::string> packDocumentPath(const std::string& pack);
// Whether `name`, a name in the store folder, is one of the store's own
// files (above) rather than a pack's folder, compared by folderKey.
bool isStoreOwnName(const std::string& name);
// Why `pack` cannot have a folder of its own: it is not a plain file name,
// its name less its extension is empty (or only dots and spaces) or is one
// of the store's own names (Unusable), or it is too long for its archive's
// name on the store folder's file system (TooLong). `reason` is for the log.
struct PackNameRefusal {
  enum class Cause : int { Unusable, TooLong };
  Cause cause;
  std::string reason;
};
// Unset when the pack can have a folder of its own.
std::optional<PackNameRefusal> packNameRefusal(const std::string& pack);
// The unpacked folder of a downloaded pack: store folder + "/" + pack less
// its extension; unset where packNameRefusal gives a reason.
std::optional<std::string> packFolderPath(const std::string& pack);
// A new file for one download of a pack's archive:
// its folder + "." + a fresh UUID + kPackArchiveSuffix, so no two downloads
// of a pack share one file; unset where packFolderPath is.
std::optional<std::string> packArchivePath(const std::string& pack);
// A store-relative path (a card's pose archive, say) inside the store
// folder; unset when it would leave it, by its text or through a link.
std::optional<std::string> storeFilePath(const std::string& relativePath);
// The bundle resource behind a "bundle://" address; unset when the name
// would leave the bundle or the resource does not exist.
std::optional<std::string> bundleResourcePath(const std::string& address);

// Whether a card's pose-archive address stays inside its folder (store or
// bundle). An unset address passes: it names no file.
bool isSafeCardAddress(const std::optional<std::string>& address);

}  // namespace VXStoreLayout

}  // namespace pose

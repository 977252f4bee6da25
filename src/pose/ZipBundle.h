#pragma once
// ZipBundle: a small wrapper over minizip that reads zip archives (with or
// without the traditional zip password) into a folder or into memory, and
// writes archives. One reading and one writing archive at most per object;
// each caller makes its own instance and uses it from one thread.
//
// Reading is defensive: an entry whose name would land outside the target
// folder (a ".." component, an absolute or drive-style name) is refused, a
// declared size above the entry limit is refused before anything is
// allocated, an archive with more entries or more contents in total than its
// limits fails before the entry that would pass them is read, and a failed read, a CRC mismatch or a wrong password makes the
// whole extraction fail and removes the partial file.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace pose {

// Receives error messages and overwrite questions. Both are optional.
class ZipBundleDelegate {
 public:
  virtual ~ZipBundleDelegate() = default;
  virtual void ErrorMessage(const std::string& message) { (void)message; }
  // Asked before replacing an existing file when overwrite was not requested.
  virtual bool OverWriteOperation(const std::string& path) {
    (void)path;
    return true;
  }
};

// One entry read into memory.
struct ZipEntryData {
  std::string name;
  std::string data;
};

class ZipBundle {
 public:
  // Largest uncompressed entry accepted by the readers (bytes).
  static constexpr uint64_t kDefaultMaxEntrySize = 256ull << 20;
  // Largest sum of uncompressed entry sizes read from one archive by one
  // extraction (bytes), and the most entries it may hold.
  static constexpr uint64_t kDefaultMaxTotalSize = 512ull << 20;
  static constexpr uint64_t kDefaultMaxEntryCount = 4096;
  // Longest entry name accepted, and longest name of one of its folders or
  // of its file (bytes).
  static constexpr size_t kMaxNameLength = 1024;
  static constexpr size_t kMaxFileNameLength = 255;

  enum class Compression : int { Stored = 0, Deflated = 8 };

  ZipBundle();
  ~ZipBundle();
  ZipBundle(const ZipBundle&) = delete;
  ZipBundle& operator=(const ZipBundle&) = delete;

  // --- writing ---
  [[nodiscard]] bool CreateZipFile2(const std::string& path);
  [[nodiscard]] bool CreateZipFile2(const std::string& path, const std::string& password);
  // Adds the file at `file` as entry `newname` (deflated, dated with the file's time).
  [[nodiscard]] bool addFileToZip(const std::string& file, const std::string& newname);
  // Adds `bytes` as entry `name`; the one routine behind addFileToZip.
  [[nodiscard]] bool addDataToZip(const std::string& bytes, const std::string& name,
                                  Compression compression = Compression::Deflated,
                                  plat::Date modified = {});
  bool CloseZipFile2();

  // --- reading ---
  [[nodiscard]] bool UnzipOpenFile(const std::string& path);
  // An empty password opens entries without one.
  [[nodiscard]] bool UnzipOpenFile(const std::string& path, const std::optional<std::string>& password);
  // Extracts every entry below `folder`. NO on the first entry that cannot be
  // read completely and correctly, or whose name escapes the folder.
  [[nodiscard]] bool UnzipFileTo(const std::string& folder, bool overWrite);
  // The system's error number of the file that could not be made or written
  // in the last UnzipFileTo (ENOSPC on a full disk, ENAMETOOLONG for an
  // entry whose name is too long, as the file system says it); 0 when none
  // failed so.
  int writeError() const { return writeError_; }
  // The pose file's bytes: the first entry whose name contains "pose", else
  // the first entry.
  std::optional<std::string> UnzipFileToData();
  // Every entry in archive order; nullopt when any entry fails.
  std::optional<std::vector<ZipEntryData>> UnzipFileToArray();
  // YES when the archive closed cleanly and no extraction since the open
  // failed; YES as well when nothing was open.
  bool UnzipCloseFile();

  void OutputErrorMessage(const std::string& message);
  bool OverWrite(const std::string& path);
  static plat::Date Date1980();

  ZipBundleDelegate* delegate() const { return delegate_; }
  // Not owned; must outlive its use by this object.
  void setDelegate(ZipBundleDelegate* d) { delegate_ = d; }

  uint64_t maxEntrySize() const { return maxEntrySize_; }
  void setMaxEntrySize(uint64_t bytes) { maxEntrySize_ = bytes; }
  uint64_t maxTotalSize() const { return maxTotalSize_; }
  void setMaxTotalSize(uint64_t bytes) { maxTotalSize_ = bytes; }
  uint64_t maxEntryCount() const { return maxEntryCount_; }
  void setMaxEntryCount(uint64_t count) { maxEntryCount_ = count; }

  // The entry name as a relative path ("\" as "/"), or nullopt when it is
  // empty, too long, absolute, drive-style, holds a NUL or a ".." component.
  static std::optional<std::string> safeEntryPath(const std::string& rawName);
  // Whether the entry name is longer than kMaxNameLength, or one of its
  // parts (between "/" or "\" marks) longer than kMaxFileNameLength.
  static bool isEntryNameTooLong(const std::string& rawName);

 private:
  struct EntryInfo;
  [[nodiscard]] bool currentEntryInfo(EntryInfo& info);
  [[nodiscard]] bool openCurrentEntry();
  // Streams the open entry's contents to `sink`, checking password, size and CRC.
  [[nodiscard]] bool decodeCurrentEntry(const EntryInfo& info, const std::function<bool(const char*, size_t)>& sink);
  // Reads the open entry completely into `out`; false on any read error, a
  // size that differs from the declared one or a CRC mismatch.
  [[nodiscard]] bool readCurrentEntry(const EntryInfo& info, std::string& out);
  [[nodiscard]] bool extractCurrentEntryTo(const EntryInfo& info, const std::string& path);

  // Counts the current entry against the archive limits of one extraction;
  // false (with a message) when it would pass one of them.
  [[nodiscard]] bool withinArchiveLimits(const EntryInfo& info, uint64_t& entries, uint64_t& total);
  std::nullopt_t failRead();

  void* zip_ = nullptr;    // zipFile
  void* unzip_ = nullptr;  // unzFile
  std::optional<std::string> password_;
  bool readFailed_ = false;
  int writeError_ = 0;
  uint64_t maxEntrySize_ = kDefaultMaxEntrySize;
  uint64_t maxTotalSize_ = kDefaultMaxTotalSize;
  uint64_t maxEntryCount_ = kDefaultMaxEntryCount;
  ZipBundleDelegate* delegate_ = nullptr;
};

}  // namespace pose

/*
 * Wraps minizip's zip and unzip handles to write archives and to read them into a folder or into
 * memory. Writing opens with CreateZipFile2 and adds entries through addDataToZip, which encodes
 * each entry itself and hands minizip the raw bytes; CloseZipFile2 then finishes the archive.
 * Reading opens through BufferedZipFile's functions, and each extractor walks the entries in a
 * fixed order: currentEntryInfo, name and limit checks, a raw openCurrentEntry, then
 * decodeCurrentEntry into a sink. Any read failure sets readFailed_, which UnzipCloseFile reports.
 * password_ serves both sides and is cleared by either close.
 */
#include "pose/ZipBundle.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/core/CalendarTime.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/ContainedPath.h"
#include "platform/store/FileWrite.h"
#include "pose/detail/BufferedZipFile.h"
#include "pose/detail/ZipEntryCodec.h"

namespace pose {

namespace {

// The size of each read from minizip in decodeCurrentEntry.
constexpr size_t kCopyBufferSize = 4096;

// The class keeps its handles as void*; these helpers restore their minizip types.
unzFile U(void* p) { return static_cast<unzFile>(p); }
zipFile Z(void* p) { return static_cast<zipFile>(p); }

// Example: "a/b/c.txt" gives "a/b", and a path with no slash gives "".
std::string parentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// tm_unz holds a full year, hence the 1900 offset. tm_isdst = -1 lets mktime decide daylight time
// in local time, and both access and modification times get the entry's date. A failure is only
// logged, so extraction still succeeds.
void setModificationTime(const std::string& path, const tm_unz& d) {
  std::tm t{};
  t.tm_sec = static_cast<int>(d.tm_sec);
  t.tm_min = static_cast<int>(d.tm_min);
  t.tm_hour = static_cast<int>(d.tm_hour);
  t.tm_mday = static_cast<int>(d.tm_mday);
  t.tm_mon = static_cast<int>(d.tm_mon);
  t.tm_year = static_cast<int>(d.tm_year) - 1900;
  t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  struct timespec times[2];
  times[0].tv_sec = when;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  if (when == static_cast<std::time_t>(-1) || utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    plat::Log::write("Failed to set attributes");
}

// minizip's own file functions open the archive with fopen, without
// close-on-exec: a program started meanwhile would hold it open. These are
// the same functions with an opener that marks it.
voidpf openClosedOnExec(voidpf, const void* filename, int mode) {
  // Only plain read, open-existing and create modes are mapped; any other mode opens nothing.
  const char* how = nullptr;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ)
    how = "rbe";
  else if (mode & ZLIB_FILEFUNC_MODE_EXISTING)
    how = "r+be";
  else if (mode & ZLIB_FILEFUNC_MODE_CREATE)
    how = "wbe";
  return filename && how ? std::fopen(static_cast<const char*>(filename), how) : nullptr;
}

}  // namespace

// The header facts of the current entry. facts is handed to ZipEntryDecoder, and date is applied
// after extraction.
struct ZipBundle::EntryInfo {
  std::string rawName;
  uint64_t uncompressedSize = 0;
  pose::detail::ZipEntryFacts facts;
  tm_unz date{};
};

ZipBundle::ZipBundle() = default;

ZipBundle::~ZipBundle() {
  // Finishing the writing archive first makes zipClose write its central directory.
  CloseZipFile2();
  // Callers close their reading archive themselves; a forgotten one must not leak.
  if (unzip_) unzClose(U(unzip_));
}

// ---------------------------------------------------------------- writing

bool ZipBundle::CreateZipFile2(const std::string& path) {
  // A second create while one archive is open is refused, and the open archive is kept.
  if (zip_) return false;
  zlib_filefunc64_def files;
  fill_fopen64_filefunc(&files);
  // Only the opener is replaced; the other callbacks stay minizip's fopen64 ones.
  files.zopen64_file = openClosedOnExec;
  zip_ = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &files);
  return zip_ != nullptr;
}

// The password is stored before the open is tried, so a failed open leaves it set until a close.
bool ZipBundle::CreateZipFile2(const std::string& path, const std::string& password) {
  password_ = password;
  return CreateZipFile2(path);
}

bool ZipBundle::addFileToZip(const std::string& file, const std::string& newname) {
  if (!zip_) return false;
  auto bytes = plat::readFile(file);
  if (!bytes) return false;
  plat::Date modified;
  struct stat st{};
  // If stat fails, the date stays 0, and addDataToZip then writes the entry undated.
  if (stat(file.c_str(), &st) == 0) modified.secondsSince1970 = static_cast<double>(st.st_mtime);
  return addDataToZip(*bytes, newname, Compression::Deflated, modified);
}

bool ZipBundle::addDataToZip(const std::string& bytes, const std::string& name, Compression compression,
                             plat::Date modified) {
  if (!zip_) return false;
  zip_fileinfo zi{};
  // Zero seconds means "no date": zi stays all zero. tm_mon stays 0-based as in std::tm.
  if (modified.secondsSince1970 != 0) {
    const std::tm t = plat::localCalendar(modified.secondsSince1970);
    zi.tmz_date.tm_sec = static_cast<uInt>(t.tm_sec);
    zi.tmz_date.tm_min = static_cast<uInt>(t.tm_min);
    zi.tmz_date.tm_hour = static_cast<uInt>(t.tm_hour);
    zi.tmz_date.tm_mday = static_cast<uInt>(t.tm_mday);
    zi.tmz_date.tm_mon = static_cast<uInt>(t.tm_mon);
    zi.tmz_date.tm_year = static_cast<uInt>(t.tm_year + 1900);
  }
  // Stored uses method 0 and level 0; anything else is deflated at zlib's default level.
  int method = compression == Compression::Stored ? 0 : Z_DEFLATED;
  int level = compression == Compression::Stored ? 0 : Z_DEFAULT_COMPRESSION;
  std::string password = password_.value_or(std::string());
  // The CRC of the uncompressed bytes. It is passed to encodeZipEntry and, since raw mode leaves
  // minizip unable to compute it, to the raw close.
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  // The entry is written raw: compressed and encrypted here (see ZipEntryCodec).
  std::string raw = pose::detail::encodeZipEntry(bytes, method, password, static_cast<uint32_t>(crc));
  // raw = 1 makes minizip copy the bytes untouched. The password argument is nullptr, while
  // flagBase carries the encryption bit, so the entry is marked encrypted without minizip
  // encrypting it again.
  int err = zipOpenNewFileInZip4_64(Z(zip_), name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, method, level, 1,
                                    -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                    password.empty() ? 0 : 1, 0);
  if (err != ZIP_OK) return false;
  bool ok = zipWriteInFileInZip(Z(zip_), raw.data(), static_cast<unsigned>(raw.size())) == ZIP_OK;
  // The close runs even when the write failed, so the entry is always closed; it takes the
  // uncompressed size and CRC from here.
  ok = (zipCloseFileInZipRaw64(Z(zip_), bytes.size(), crc) == ZIP_OK) && ok;
  return ok;
}

bool ZipBundle::CloseZipFile2() {
  // The password is dropped even when no archive is open.
  password_.reset();
  if (!zip_) return false;
  // zipClose writes the central directory. zip_ is cleared even when the close fails.
  bool ok = zipClose(Z(zip_), nullptr) == ZIP_OK;
  zip_ = nullptr;
  return ok;
}

// ---------------------------------------------------------------- reading

bool ZipBundle::UnzipOpenFile(const std::string& path) {
  if (unzip_) return false;
  // Reading goes through BufferedZipFile rather than minizip's stdio functions.
  zlib_filefunc64_def files = pose::detail::BufferedZipFile::functions();
  unzip_ = unzOpen2_64(path.c_str(), &files);
  if (!unzip_) return false;
  // The failure flag is reset on each open, so UnzipCloseFile reports only this archive.
  readFailed_ = false;
  unz_global_info64 gi;
  (void)unzGetGlobalInfo64(U(unzip_), &gi);
  return true;
}

// nullopt and an empty password both reach the decoder as "" through value_or.
bool ZipBundle::UnzipOpenFile(const std::string& path, const std::optional<std::string>& password) {
  password_ = password;
  return UnzipOpenFile(path);
}

bool ZipBundle::UnzipCloseFile() {
  password_.reset();
  if (!unzip_) return true;
  bool ok = unzClose(U(unzip_)) == UNZ_OK;
  unzip_ = nullptr;
  // A clean close still returns false when an extraction since the open failed.
  return ok && !readFailed_;
}

std::optional<std::string> ZipBundle::safeEntryPath(const std::string& rawName) {
  if (rawName.empty() || isEntryNameTooLong(rawName)) return std::nullopt;
  if (rawName.find('\0') != std::string::npos) return std::nullopt;
  std::string name = rawName;
  // Backslashes are turned into slashes before the containment check, so "..\x" is refused like
  // "../x".
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!plat::isContainedRelativePath(name)) return std::nullopt;
  // "C:" and the like name another drive or a stream elsewhere.
  if (std::string_view(name).substr(0, name.find('/')).find(':') != std::string_view::npos) return std::nullopt;
  return name;
}

// Example: "a/" followed by 256 characters is too long. The loop measures each part between
// separators, and the last part runs to the end. Empty parts, as in "a//b", measure 0. A name of
// exactly 1024 bytes passes the first test.
bool ZipBundle::isEntryNameTooLong(const std::string& rawName) {
  if (rawName.size() > kMaxNameLength) return true;
  for (size_t start = 0;;) {
    const size_t end = rawName.find_first_of("/\\", start);
    if ((end == std::string::npos ? rawName.size() : end) - start > kMaxFileNameLength) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

bool ZipBundle::currentEntryInfo(EntryInfo& info) {
  unz_file_info64 fi{};
  // This first call passes no buffers and only learns the name's length.
  if (unzGetCurrentFileInfo64(U(unzip_), &fi, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (fi.size_filename > kMaxNameLength) {
    // An overlong name is not read at all. The placeholder is one byte over the limit.
    info.rawName.assign(kMaxNameLength + 1, 'x');  // refused by every caller
  } else {
    // The extra byte is room for the terminator minizip writes; resize drops it.
    std::string name(fi.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(U(unzip_), &fi, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK)
      return false;
    name.resize(fi.size_filename);
    info.rawName = std::move(name);
  }
  info.uncompressedSize = fi.uncompressed_size;
  info.facts.method = static_cast<int>(fi.compression_method);
  // Flag bit 0 marks an encrypted entry, and bit 3 marks a trailing data descriptor.
  info.facts.encrypted = (fi.flag & 1) != 0;
  // With a trailing data descriptor the check byte comes from the DOS time.
  info.facts.checkByte = static_cast<uint8_t>((fi.flag & 8) ? (fi.dosDate >> 8) : (fi.crc >> 24));
  info.facts.crc = static_cast<uint32_t>(fi.crc);
  info.facts.uncompressedSize = fi.uncompressed_size;
  info.date = fi.tmu_date;
  return true;
}

bool ZipBundle::openCurrentEntry() {
  // Raw: minizip hands over the stored bytes; decryption, inflation and the
  // checks are ZipEntryDecoder's.
  int method = 0, level = 0;
  // raw = 1 makes minizip neither inflate nor decrypt.
  return unzOpenCurrentFile2(U(unzip_), &method, &level, 1) == UNZ_OK;
}

bool ZipBundle::decodeCurrentEntry(const EntryInfo& info, const std::function<bool(const char*, size_t)>& sink) {
  pose::detail::ZipEntryDecoder decoder(info.facts, password_.value_or(std::string()), sink);
  std::vector<char> buffer(kCopyBufferSize);
  for (;;) {
    // A negative count is a minizip error and 0 is the end of the stored bytes. finish gives the
    // decoder's final verdict on what it was fed.
    int n = unzReadCurrentFile(U(unzip_), buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) return false;
    if (n == 0) break;
    if (!decoder.feed(buffer.data(), static_cast<size_t>(n))) return false;
  }
  return decoder.finish();
}

bool ZipBundle::readCurrentEntry(const EntryInfo& info, std::string& out) {
  // The declared size is checked before reserve, so the limit bounds the allocation.
  if (info.uncompressedSize > maxEntrySize_) {
    OutputErrorMessage("ZipBundle: entry larger than the limit");
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(info.uncompressedSize));
  if (!decodeCurrentEntry(info, [&](const char* p, size_t n) {
        out.append(p, n);
        return true;
      })) {
    OutputErrorMessage("Failed to reading zip file");
    return false;
  }
  return true;
}

bool ZipBundle::withinArchiveLimits(const EntryInfo& info, uint64_t& entries, uint64_t& total) {
  // The count is raised before the test: with a limit of 4096, the 4097th entry fails.
  if (++entries > maxEntryCount_) {
    OutputErrorMessage("ZipBundle: archive holds more entries than the limit");
    return false;
  }
  // Declared sizes bound what is written: the decoder refuses an entry whose
  // contents run past its declared size.
  if (info.uncompressedSize > maxTotalSize_ - std::min(total, maxTotalSize_)) {
    OutputErrorMessage("ZipBundle: archive larger than the limit");
    return false;
  }
  total += info.uncompressedSize;
  return true;
}

// Lets the optional-returning readers mark the failure and return in one statement.
std::nullopt_t ZipBundle::failRead() {
  readFailed_ = true;
  return std::nullopt;
}

bool ZipBundle::UnzipFileTo(const std::string& folder, bool overWrite) {
  // The error number describes only this extraction.
  writeError_ = 0;
  // Going to the first entry also rewinds, so extractions can be repeated on one open archive.
  if (!unzip_ || unzGoToFirstFile(U(unzip_)) != UNZ_OK) {
    OutputErrorMessage("Failed");
    readFailed_ = true;
    return false;
  }
  uint64_t entries = 0, total = 0;
  for (;;) {
    EntryInfo info;
    if (!currentEntryInfo(info)) {
      OutputErrorMessage("Error occurs while getting file info");
      readFailed_ = true;
      return false;
    }
    // Refused as the file system would refuse it, so the caller can tell
    // a name too long from one that leaves the folder.
    if (isEntryNameTooLong(info.rawName)) {
      writeError_ = ENAMETOOLONG;
      OutputErrorMessage("ZipBundle: an entry's name is longer than a file name may be");
      readFailed_ = true;
      return false;
    }
    auto rel = safeEntryPath(info.rawName);
    // A link already in the target folder must not carry an entry out of it.
    if (!rel || !plat::staysInsideFolder(folder, *rel)) {
      OutputErrorMessage("ZipBundle: entry escapes target folder");
      readFailed_ = true;
      return false;
    }
    if (!withinArchiveLimits(info, entries, total)) {
      readFailed_ = true;
      return false;
    }
    // A name ending in "/" is a folder. The full path is built from the normalized name, not the
    // raw one.
    bool isFolder = rel->back() == '/';
    std::string full = folder + "/" + *rel;
    if (isFolder) {
      (void)plat::makeDirectories(full);
    } else {
      (void)plat::makeDirectories(parentOf(full));
      // overWrite replaces files without asking; otherwise the delegate decides, and with no
      // delegate the file is replaced. A skipped entry leaves the existing file as it is, and
      // extraction goes on.
      bool skip = plat::fileExists(full) && !overWrite && !OverWrite(full);
      if (!skip && !extractCurrentEntryTo(info, full)) {
        readFailed_ = true;
        return false;
      }
    }
    int next = unzGoToNextFile(U(unzip_));
    // Running past the last entry is the normal successful end.
    if (next == UNZ_END_OF_LIST_OF_FILE) return true;
    if (next != UNZ_OK) {
      OutputErrorMessage("Failed");
      readFailed_ = true;
      return false;
    }
  }
}

// The size limit is checked again here because this method can be reached without
// readCurrentEntry.
bool ZipBundle::extractCurrentEntryTo(const EntryInfo& info, const std::string& path) {
  if (info.uncompressedSize > maxEntrySize_) {
    OutputErrorMessage("ZipBundle: entry larger than the limit");
    return false;
  }
  if (!openCurrentEntry()) {
    OutputErrorMessage("Error occurs");
    return false;
  }
  // Written through writeFully, so a full disk is told apart from a damaged
  // archive by its error number.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    writeError_ = errno;
    // The entry opened above must be closed on this path too.
    unzCloseCurrentFile(U(unzip_));
    OutputErrorMessage("ZipBundle: cannot write " + path + ": " + std::strerror(writeError_));
    return false;
  }
  bool ok = decodeCurrentEntry(info, [&](const char* p, size_t n) {
    // A non-zero error number makes the sink return false, which stops decoding at once.
    writeError_ = plat::writeFully(fd, p, n);
    return writeError_ == 0;
  });
  // A close error counts only when everything else succeeded, so an earlier error number is kept.
  if (::close(fd) != 0 && ok) {
    writeError_ = errno;
    ok = false;
  }
  (void)unzCloseCurrentFile(U(unzip_));
  // writeError_ tells a file-system failure apart from a decoding failure.
  if (!ok) OutputErrorMessage(writeError_ != 0 ? "ZipBundle: cannot write " + path + ": " + std::strerror(writeError_)
                                               : std::string("Failed to reading zip file"));
  if (!ok) {
    // The partial file is removed so a failed entry leaves nothing behind.
    std::remove(path.c_str());
    return false;
  }
  // The date is set only after a complete write.
  setModificationTime(path, info.date);
  return true;
}

std::optional<std::vector<ZipEntryData>> ZipBundle::UnzipFileToArray() {
  if (!unzip_ || unzGoToFirstFile(U(unzip_)) != UNZ_OK) {
    OutputErrorMessage("Failed");
    return failRead();
  }
  std::vector<ZipEntryData> entries;
  uint64_t count = 0, total = 0;
  for (;;) {
    EntryInfo info;
    // Names become paths later (pose.cfg names entries): the same rules as for folders.
    if (!currentEntryInfo(info) || !safeEntryPath(info.rawName)) {
      OutputErrorMessage("Error occurs while getting file info");
      return failRead();
    }
    // failRead also marks the archive failed for UnzipCloseFile.
    if (!withinArchiveLimits(info, count, total)) return failRead();
    if (!openCurrentEntry()) {
      OutputErrorMessage("Error occurs");
      return failRead();
    }
    ZipEntryData entry;
    entry.name = info.rawName;
    // The stored name is the raw name, not the normalized path.
    bool ok = readCurrentEntry(info, entry.data);
    (void)unzCloseCurrentFile(U(unzip_));
    if (!ok) return failRead();
    entries.push_back(std::move(entry));
    int next = unzGoToNextFile(U(unzip_));
    if (next == UNZ_END_OF_LIST_OF_FILE) return entries;
    if (next != UNZ_OK) return failRead();
  }
}

std::optional<std::string> ZipBundle::UnzipFileToData() {
  if (!unzip_ || unzGoToFirstFile(U(unzip_)) != UNZ_OK) {
    OutputErrorMessage("Failed");
    return failRead();
  }
  // Find the pose file; without one the first entry serves.
  EntryInfo info;
  if (!currentEntryInfo(info)) {
    OutputErrorMessage("Error occurs while getting file info");
    return failRead();
  }
  // "pose" is matched anywhere in the name, case-sensitively.
  if (info.rawName.find("pose") == std::string::npos) {
    unz64_file_pos first;
    (void)unzGetFilePos64(U(unzip_), &first);
    bool found = false;
    // The walk starts at 1 because the first entry is already counted, and it stops at
    // maxEntryCount_ entries. An unreadable header ends the search and falls back to the first
    // entry.
    for (uint64_t walked = 1; walked < maxEntryCount_ && unzGoToNextFile(U(unzip_)) == UNZ_OK; ++walked) {
      EntryInfo other;
      if (!currentEntryInfo(other)) break;
      if (other.rawName.find("pose") != std::string::npos) {
        info = other;
        found = true;
        break;
      }
    }
    if (!found) (void)unzGoToFilePos64(U(unzip_), &first);
  }
  if (!openCurrentEntry()) {
    OutputErrorMessage("Error occurs");
    return failRead();
  }
  std::string data;
  bool ok = readCurrentEntry(info, data);
  (void)unzCloseCurrentFile(U(unzip_));
  if (!ok) return failRead();
  return data;
}

// ---------------------------------------------------------------- delegate

void ZipBundle::OutputErrorMessage(const std::string& message) {
  // With no delegate, messages are dropped.
  if (delegate_) delegate_->ErrorMessage(message);
}

// With no delegate, overwriting is allowed.
bool ZipBundle::OverWrite(const std::string& path) { return delegate_ ? delegate_->OverWriteOperation(path) : true; }

// timegm reads the fields as UTC, giving 1980-01-01 00:00 UTC; tm_year counts years since 1900.
plat::Date ZipBundle::Date1980() {
  std::tm t{};
  t.tm_year = 80;
  t.tm_mon = 0;
  t.tm_mday = 1;
  return plat::Date{static_cast<double>(timegm(&t))};
}

}  // namespace pose

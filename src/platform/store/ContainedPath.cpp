#include "platform/store/ContainedPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace plat {

namespace {

// Sets `error` to realpath's errno when there is no answer.
std::optional<std::string> realPathOf(const std::string& path, int* error = nullptr) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) {
    if (error) *error = errno;
    return std::nullopt;
  }
  return std::string(real.get());
}

bool isAtOrBelow(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool isContainedRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool isPlainFileName(std::string_view name) {
  return isContainedRelativePath(name) && name.find('/') == std::string_view::npos && name != ".";
}

bool staysInsideFolder(const std::string& folder, std::string_view relative) {
  if (!isContainedRelativePath(relative)) return false;
  int error = 0;
  const auto realFolder = realPathOf(folder, &error);
  // A folder that does not exist holds no links: the text decides. One that
  // exists but whose real path cannot be told (longer than PATH_MAX) cannot
  // be compared with where a link leads, so there no link is taken at all.
  const bool linksRefused = !realFolder && error != ENOENT && error != ENOTDIR;
  if (!realFolder && !linksRefused) return true;
  std::string walked = folder;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    walked += "/";
    walked += part;
    struct stat st {};
    if (::lstat(walked.c_str(), &st) != 0) return true;  // nothing further exists
    if (linksRefused) {
      if (S_ISLNK(st.st_mode)) return false;
      continue;
    }
    // Each existing part is judged, so a link out and another back in is
    // refused as well.
    const auto real = realPathOf(walked);
    if (!real || !isAtOrBelow(*real, *realFolder)) return false;
  }
  return true;
}

}  // namespace plat

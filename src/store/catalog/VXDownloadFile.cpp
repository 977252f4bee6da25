/*
 * A 2xx status succeeds; stat gives the written file's size, or -1 when it fails.
 */
#include "store/catalog/VXDownloadFile.h"

#include <sys/stat.h>

namespace store {

bool isSuccessStatus(int status) { return status >= 200 && status < 300; }

long long downloadedFileSize(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace store

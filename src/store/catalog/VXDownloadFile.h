#pragma once
// What the store's downloads check of a finished request: a 2xx status, and
// the size of the file it wrote (the file decides, not the declared length:
// a chunked answer declares none).

#include <string>

namespace store {

bool isSuccessStatus(int status);
// The file's size in bytes; -1 when it does not exist.
long long downloadedFileSize(const std::string& path);

}  // namespace store

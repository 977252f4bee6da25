#pragma once
// The body of a photo upload: a multipart form of the call's fields and the
// photo, written to a new private file (mode 0600, never an existing one)
// so the transport can stream it with a known size. Runs on the caller's
// thread; the photo is copied in blocks of 64 KiB.

#include <string>

#include "platform/core/Result.h"
#include "platform/net/HttpBodySource.h"
#include "share/flickr/FKFlickrAPIContext.h"

namespace share::flickr {

inline constexpr const char* kFKMultipartErrorDomain = "FKMultipartBodyFile";

// Writes the form into `path`. A photo that fails to read or ends before
// its stated length is an error, and the file is then removed: a short
// photo is never sent.
plat::Result<void> FKWriteMultipartBodyFile(const std::string& path, const FKArguments& fields,
                                            const std::string& boundary, const std::string& filename,
                                            const std::string& MIMEType, plat::HttpBodySource& photo);

}  // namespace share::flickr

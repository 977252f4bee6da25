#pragma once
// The store's addresses, read from the settings at run time: the content
// server ("StoreContentServer", scheme and host, to which the catalogue's
// fixed archive paths are appended) and the app-store lookup endpoint of the
// release notes ("ReleaseNotesLookupURL").

#include <string>

namespace store {

namespace VXStoreSettings {

inline constexpr const char* kCatalogueArchivePath = "/vexlo_pro_store.zip";
inline constexpr const char* kReviewArchivePath = "/vexlo_pro_store_review.zip";

// The content server without a trailing "/".
std::string contentServer();
std::string releaseNotesLookupURL();

}  // namespace VXStoreSettings

}  // namespace store

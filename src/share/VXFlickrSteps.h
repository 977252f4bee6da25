#pragma once
// The tags a Flickr request carries while one of its calls runs: the
// application's own request uses the first two, the share road's request the
// other three. A request whose tag is empty is idle.

namespace share {

inline constexpr const char* kCheckTokenStep = "kCheckTokenStep";
inline constexpr const char* kGetAccessTokenStep = "kGetAccessTokenStep";
inline constexpr const char* kFetchRequestTokenStep = "kFetchRequestTokenStep";
inline constexpr const char* kUploadImageStep = "kUploadImageStep";
inline constexpr const char* kSetImagePropertiesStep = "kSetImagePropertiesStep";

// Where the service's sign-in page sends the browser back to.
inline constexpr const char* kFlickrCallbackURL = "vivoruvi://auth";

}  // namespace share

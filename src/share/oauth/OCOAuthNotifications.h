#pragma once
// Notifications of the OAuth facade, posted on the default centre by the
// request loader with the reply's pairs as user info and the credential
// store that made the request as sender.

namespace share::oauth {

inline constexpr const char* OCOAuthNotificationRequestTokenReceived = "OCOAuthNotificationRequestTokenReceived";
inline constexpr const char* OCOAuthNotificationRequestTokenRejected = "OCOAuthNotificationRequestTokenRejected";
inline constexpr const char* OCOAuthNotificationAccessTokenReceived = "OCOAuthNotificationAccessTokenReceived";
inline constexpr const char* OCOAuthNotificationAccessTokenRejected = "OCOAuthNotificationAccessTokenRejected";
inline constexpr const char* OCOAuthNotificationAccessTokenRefreshed = "OCOAuthNotificationAccessTokenRefreshed";
inline constexpr const char* OCOAuthNotificationErrorHasOccurred = "OCOAuthNotificationErrorHasOccurred";

// User-defaults key of the access token's expiry (seconds since 2001-01-01).
inline constexpr const char* kOCOAuthAutomaticTokenRefreshLastExpiryDate =
    "OCOAuthAutomaticTokenRefreshLastExpiryDate";

}  // namespace share::oauth

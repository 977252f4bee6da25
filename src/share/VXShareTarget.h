#pragma once
// The nine share targets in tile order: the index a tile sends, the word
// the "Share Photo" event carries and the tile's caption and picture.

#include <array>
#include <cstdint>
#include <optional>

namespace share {

enum class VXShareTarget : int32_t {
  Gleamrix = 0,
  Facebook = 1,
  Twitter = 2,
  Dropbox = 3,
  Instagram = 4,
  Flickr = 5,
  Tumblr = 6,
  Email = 7,
  Other = 8,
};

inline constexpr int32_t kShareTargetCount = 9;

struct VXShareTargetInfo {
  // The event's "To" value, never localised; also the tile's caption
  // (Email and Other are shown localised).
  const char* word;
  const char* image;
  bool localisedCaption;
};

inline constexpr std::array<VXShareTargetInfo, kShareTargetCount> kShareTargets = {{
    {"Gleamrix", "share_gleamrix.png", false},
    {"Facebook", "share_facebook.png", false},
    {"Twitter", "share_twitter.png", false},
    {"Dropbox", "share_dropbox.png", false},
    {"Instagram", "share_instagram.png", false},
    {"Flickr", "share_flickr.png", false},
    {"Tumblr", "share_tumblr.png", false},
    {"Email", "share_mail.png", true},
    {"Other", "share_more.png", true},
}};

// The target of a tile index; nothing outside 0 to 8.
inline std::optional<VXShareTarget> shareTargetAt(int32_t index) {
  if (index < 0 || index >= kShareTargetCount) return std::nullopt;
  return static_cast<VXShareTarget>(index);
}

}  // namespace share

#pragma once
// The stored form of some bundle images (the camera's filter images): a
// complete PNG (or JPEG) file whose first and last bytes are blanked. PNG
// keeps all but its first 16 bytes (signature, IHDR length and type) and
// its last 12 (the IEND chunk); JPEG all but its first 2 (start of image)
// and last 2 (end of image). Restoring writes the standard bytes back. No
// I/O here.
#include <optional>
#include <string>

namespace plat {

enum class BundleImageFormat : int { PNG = 0, JPEG = 1 };

// The intact file, or nothing when `stored` is too short to hold both
// restored regions (under 28 bytes for PNG, 4 for JPEG).
std::optional<std::string> restoreBundleImage(std::string stored, BundleImageFormat format);
// The stored form of an intact file (the blanked bytes become zero);
// nothing when the file is too short.
std::optional<std::string> blankBundleImage(std::string intact, BundleImageFormat format);

}  // namespace plat

#pragma once
// The font set of the main bundle: the files of its fonts/ folder with the
// alias names the screens use, built into a private fontconfig configuration
// on first use and kept for the process (one set per bundle folder).
// Thread-safe.

#include <optional>
#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace plat {

class FontLibrary {
 public:
  // Builds the bundle's font set once; later calls return at once.
  static void ensureLoaded();
  static PangoFontMap* fontMap();
  // A new context with the house options (72 dpi so sizes are points, no
  // hinting so widths do not depend on the drawing scale). Free with g_object_unref.
  static PangoContext* makeContext();
  // The folder the fonts came from.
  static std::string fontFolder();

  // fontconfig's cache of the font set: a folder of the data root's caches
  // that only this user can reach (made so when missing). Unset when what
  // is there is another user's, open to others or a link: a cache fed by
  // someone else is not read. Asked once per font set, when it is built.
  static constexpr const char* kCacheFolderName = "fontconfig";
  static std::optional<std::string> cacheFolder();
};

}  // namespace plat

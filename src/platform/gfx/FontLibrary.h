#pragma once
// The process's one font set: the files of resources/fonts with the alias
// names the screens use, built into a private fontconfig configuration and
// installed as Pango's default font map on first use. Thread-safe set-up.

#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace plat {

class FontLibrary {
 public:
  // Builds the font set once; later calls return at once.
  static void ensureLoaded();
  static PangoFontMap* fontMap();
  // A new context with the house options (72 dpi so sizes are points, no
  // hinting so widths do not depend on the drawing scale). Free with g_object_unref.
  static PangoContext* makeContext();
  // The folder the fonts came from.
  static std::string fontFolder();
};

}  // namespace plat

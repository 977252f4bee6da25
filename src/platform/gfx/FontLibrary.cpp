#include "platform/gfx/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <map>
#include <mutex>

#include "platform/core/Assert.h"
#include "platform/gfx/SanitizerSuppressions.h"
#include "platform/core/Log.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "platform/store/PrivateFolder.h"

namespace plat {

namespace {

// Every family name a screen may ask for, mapped onto a shipped face. The
// generic families go there too, so nothing falls through to system fonts.
const char* kAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="strong"><family>DoctorSoosBold</family><prefer><family>Comic Neue</family></prefer></alias>
  <match target="pattern"><test name="family"><string>DoctorSoosBold</string></test>
    <edit name="weight" mode="assign"><const>bold</const></edit></match>
  <alias binding="strong"><family>MarkerFelt-Thin</family><prefer><family>Comic Neue</family></prefer></alias>
  <match target="pattern"><test name="family"><string>MarkerFelt-Thin</string></test>
    <edit name="weight" mode="assign"><const>light</const></edit></match>
  <alias binding="strong"><family>Helvetica-Bold</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <match target="pattern"><test name="family"><string>Helvetica-Bold</string></test>
    <edit name="weight" mode="assign"><const>bold</const></edit></match>
  <alias binding="strong"><family>Helvetica</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>monospace</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <match target="pattern"><edit name="family" mode="append_last"><string>DejaVu Sans</string></edit></match>
</fontconfig>
)";

struct Library {
  PangoFontMap* map = nullptr;
  std::string folder;
};

Library makeLibrary(const std::string& folder) {
  Library lib;
  lib.folder = folder;
  FcConfig* config = FcConfigCreate();
  VX_ASSERT(config, "FontLibrary: fontconfig configuration could not be made");
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue);
  // A cache folder of our own keeps fontconfig from complaining on machines
  // without a writable system one. Without a private one fontconfig reads
  // the fonts uncached.
  if (auto cache = FontLibrary::cacheFolder()) {
    std::string cacheConf = "<?xml version=\"1.0\"?><fontconfig><cachedir>" + *cache + "</cachedir></fontconfig>";
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(cacheConf.c_str()), FcTrue);
  }
  FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(lib.folder.c_str()));
  FcConfigBuildFonts(config);
  lib.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(lib.map), config);
  FcConfigDestroy(config);  // the font map holds its own reference
  return lib;
}

// One font set per bundle font folder, made on first use and kept for the
// process: the program has one bundle, while tests point the bundle at
// folders of their own and must see that bundle's fonts, not the first one's.
const Library& library() {
  linkSanitizerSuppressions();
  static std::mutex mutex;
  static std::map<std::string, Library> libraries;
  const std::string folder = Bundle::main().resourcePath() + "/fonts";
  std::lock_guard<std::mutex> lock(mutex);
  auto it = libraries.find(folder);
  if (it == libraries.end()) it = libraries.emplace(folder, makeLibrary(folder)).first;
  return it->second;
}

}  // namespace

std::optional<std::string> FontLibrary::cacheFolder() {
  const std::string folder = Paths::shared().caches() + "/" + kCacheFolderName;
  if (auto made = makePrivateFolder(folder); !made.ok()) {
    logf("FontLibrary: the font cache is not kept: %@", made.error().localizedDescription());
    return std::nullopt;
  }
  return folder;
}

void FontLibrary::ensureLoaded() {
  linkSanitizerSuppressions();
  library();
}

PangoFontMap* FontLibrary::fontMap() { return library().map; }

std::string FontLibrary::fontFolder() { return library().folder; }

PangoContext* FontLibrary::makeContext() {
  PangoContext* ctx = pango_font_map_create_context(fontMap());
  pango_cairo_context_set_resolution(ctx, 72.0);
  pango_context_set_round_glyph_positions(ctx, FALSE);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx, opts);
  cairo_font_options_destroy(opts);
  return ctx;
}

}  // namespace plat


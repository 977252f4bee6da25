#include "share/oauth/DRPath.h"

#include <glib.h>

namespace share::oauth {

std::string DRNormalizedDropboxPath(std::string_view path) {
  if (path == "/") return "";
  // GLib's Unicode tables do the case mapping and the composition; text
  // that is not UTF-8 is compared as its bytes.
  if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) return std::string(path);
  gchar* lower = g_utf8_strdown(path.data(), static_cast<gssize>(path.size()));
  gchar* composed = g_utf8_normalize(lower, -1, G_NORMALIZE_NFC);
  std::string out = composed ? composed : lower;
  g_free(composed);
  g_free(lower);
  return out;
}

bool DRIsEqualToDropboxPath(std::string_view a, std::string_view b) {
  return DRNormalizedDropboxPath(a) == DRNormalizedDropboxPath(b);
}

}  // namespace share::oauth

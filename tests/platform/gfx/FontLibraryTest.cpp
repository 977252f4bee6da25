#include "platform/gfx/FontLibrary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// fontconfig keeps its cache of the font set under the data root's caches,
// in a folder only this user can reach. What someone else put at that place
// first (a folder open to others, or a link to a folder of theirs) is not
// used: the font set is read uncached and nothing is written through it.
// Each case builds the font set of a bundle of its own, since one is built
// per bundle folder and kept.
TEST(FontLibrary, TheFontCacheIsKeptOnlyInAPrivateFolder) {
  struct Case {
    const char* what;
    std::function<void(const std::string& place, const std::string& planted)> prepare;
    bool used;
  };
  const Case cases[] = {
      {"nothing there yet", [](auto&, auto&) {}, true},
      {"a folder open to others", [](auto& p, auto&) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms(0755));
       }, false},
      {"a link to another folder", [](auto& p, auto& planted) { fs::create_directory_symlink(planted, p); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::TestEnvironment env;
    vxtest::TempDir bundle, planted;
    fs::create_directory_symlink(plat::Bundle::findResources() + "/fonts", bundle.file("fonts"));
    auto previous = plat::Bundle::setMain(std::make_shared<plat::Bundle>(bundle.path()));
    const std::string place = plat::Paths::shared().caches() + "/" + plat::FontLibrary::kCacheFolderName;
    c.prepare(place, planted.path());
    plat::LogCapture log;

    EXPECT_EQ(plat::FontLibrary::cacheFolder().has_value(), c.used);
    plat::FontLibrary::ensureLoaded();
    plat::Bundle::setMain(previous);

    EXPECT_TRUE(fs::is_empty(planted.path())) << "nothing written through a link";
    if (c.used) {
      struct stat st {};
      ASSERT_EQ(::lstat(place.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_FALSE(fs::is_empty(place)) << "fontconfig keeps its cache there";
    } else {
      EXPECT_TRUE(fs::is_symlink(place) || fs::is_empty(place)) << "the refused folder is left alone";
      EXPECT_TRUE(log.contains("FontLibrary: the font cache is not kept")) << "the refusal is logged";
    }
  }
}

}  // namespace

// The installed program's desktop entry as the desktop reads it: GLib's gio
// loads the entry written for a program path with the characters the entry
// format reserves, and launches a recording stand-in at that very path with
// a URL as its one argument.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "desktopentry/DesktopEntry.h"
#include "platform/core/Value.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/PropertyList.h"
#include "support/TestChild.h"
#include "support/TestEnvironment.h"

using desktopentry::DesktopEntry;

namespace {

// Runs `argv` (found on PATH) and waits for it, failing the test when it
// does not end in time; its exit status, -1 when it could not start or did
// not exit. What it wrote is shown when it did not succeed.
int run(const std::vector<std::string>& argv) {
  const auto end = vxtest::TestChild::startProgram(argv).wait(argv[0] + " to end");
  if (!end.passed()) std::printf("%s", end.output.c_str());
  return end.signal == 0 ? end.exitCode : -1;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

plat::Value bundleInfo() {
  auto info = plat::readPropertyListFile(std::string(VX_SOURCE_DIR) + "/resources/Info.plist");
  EXPECT_TRUE(info.ok());
  return info.ok() ? *info : plat::Value();
}

plat::Value infoWithSchemes(const std::vector<std::string>& schemes) {
  plat::Array list;
  for (const auto& s : schemes) list.push_back(plat::Value(s));
  return plat::Value(plat::Dictionary{
      {"CFBundleURLTypes", plat::Value(plat::Array{plat::Value(plat::Dictionary{{"CFBundleURLSchemes", plat::Value(list)}})})}});
}

TEST(DesktopEntry, GLibLaunchesTheProgramAtAPathWithReservedCharactersWithTheURLAsItsOneArgument) {
  ASSERT_EQ(run({"sh", "-c", "command -v gio >/dev/null"}), 0) << "gio is missing: scripts/install-deps --test";
  const auto entryTemplate = plat::readFile(std::string(VX_SOURCE_DIR) + "/src/app/vexlo.desktop.in");
  ASSERT_TRUE(entryTemplate);
  const std::string url = "vivoruvi://auth?oauth_token=T&oauth_verifier=a b%41";
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"plain", "prefix"},
      {"a space", "pre fix"},
      {"a space, dollar and percent", "pre fix$x%y"},
      {"quotes and backslashes", "q\"uo'te\\back`tick"},
      {"shell characters", "a;b&c|d<e>f~g*h?i#j(k)l"},
      {"field-code lookalikes", "%u%f%%"},
      {"a tab and a line break", "tab\there\nnext"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::TempDir dir;
    const std::string folder = dir.file(c.folder), program = folder + "/bin/vexlo", log = dir.file("calls.log");
    std::filesystem::create_directories(folder + "/bin");
    std::ofstream(program) << "#!/bin/sh\n{ printf 'program: %s\\n' \"$0\"; for a in \"$@\"; do printf 'arg: %s\\n' \"$a\"; "
                              "done; printf -- '--end--\\n'; } >> '"
                           << log << "'\n";
    ::chmod(program.c_str(), 0755);
    const auto entry = DesktopEntry::fill(*entryTemplate, bundleInfo(), program, "");
    ASSERT_TRUE(entry.ok());
    const std::string entryPath = dir.file("vexlo.desktop");
    ASSERT_TRUE(plat::writeFileAtomically(entryPath, *entry).ok());

    ASSERT_EQ(run({"gio", "launch", entryPath, url}), 0) << "GLib refused the entry:\n" << *entry;
    // gio starts the program and leaves it running: wait for its record.
    const std::string expected = "program: " + program + "\narg: " + url + "\n--end--\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (slurp(log).size() < expected.size() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(slurp(log), expected) << *entry;
  }
}

// GLib reads more than the format allows (an unescaped `$` in quotes, say),
// so the text itself is compared: inside double quotes `"`, `` ` ``, `$` and
// `\` take a backslash, `%` is doubled, and then every backslash is doubled
// again as the entry's string values want.
TEST(DesktopEntry, ExecQuotesAndEscapesTheProgramAsTheFormatAsks) {
  const struct {
    const char* name;
    std::string program;
    std::string exec;
  } cases[] = {
      {"plain", "/usr/bin/vexlo", "/usr/bin/vexlo"},
      {"a space", "/opt/pre fix/vexlo", R"("/opt/pre fix/vexlo")"},
      {"a dollar", "/opt/a$HOME/vexlo", R"("/opt/a\\$HOME/vexlo")"},
      {"quote, backtick, backslash", R"(/opt/q"b`c\d/vexlo)", R"("/opt/q\\"b\\`c\\\\d/vexlo")"},
      {"a percent, through the shell", "/opt/50%/vexlo",
       R"(/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" /opt/50%%/vexlo)"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopEntry::execValue(c.program), c.exec) << c.name;
}

TEST(DesktopEntry, RegistersTheBundlesSchemesAndTheDropboxKeysAndRefusesWhatIsNoScheme) {
  const struct {
    const char* name;
    plat::Value info;
    const char* dropboxAppKey;
    std::vector<std::string> schemes;  // empty: refused
  } cases[] = {
      {"the bundle's own", bundleInfo(), "", {"tumblr", "vivoruvi"}},
      {"with a Dropbox key", bundleInfo(), "AbC12xyz", {"tumblr", "vivoruvi", "db-abc12xyz"}},
      {"lower case, each once", infoWithSchemes({"Tumblr", "tumblr", "x.y+z-1"}), "", {"tumblr", "x.y+z-1"}},
      {"a key that makes no scheme", bundleInfo(), "abc;x-scheme-handler/http", {}},
      {"a key with a line break", bundleInfo(), "abc\nExec=evil", {}},
      {"a scheme starting with a digit", infoWithSchemes({"1tumblr"}), "", {}},
      {"an empty scheme", infoWithSchemes({""}), "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto schemes = DesktopEntry::urlSchemes(c.info, c.dropboxAppKey);
    if (c.schemes.empty()) {
      EXPECT_FALSE(schemes.ok());
      continue;
    }
    ASSERT_TRUE(schemes.ok()) << schemes.error().localizedDescription();
    EXPECT_EQ(*schemes, c.schemes);
  }
  const auto entry = DesktopEntry::fill("Exec=@VX_DESKTOP_EXEC@ %u\nMimeType=@VX_DESKTOP_MIME_TYPES@\n", bundleInfo(),
                                        "/usr/bin/vexlo", "k1");
  ASSERT_TRUE(entry.ok());
  EXPECT_EQ(*entry,
            "Exec=/usr/bin/vexlo %u\nMimeType=x-scheme-handler/tumblr;x-scheme-handler/vivoruvi;x-scheme-handler/db-k1;\n");
}

}  // namespace

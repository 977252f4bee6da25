// A photo copied for an upload does not outlive the upload: the program
// ended in each way while a Dropbox upload waits for its answer leaves no
// copy of the photo in its data root, and copies an earlier run that
// crashed left there are gone after the start.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "platform/store/Bundle.h"
#include "platform/store/Keychain.h"
#include "platform/store/SecretStore.h"
#include "share/dropbox/DRSession.h"
#include "support/TestEnvironment.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/TlsTestIdentity.h"

namespace upload_copy_test {

// Generous: a sanitizer build on a loaded two-core machine.
constexpr double kGuardSeconds = 240;
constexpr const char* kUploadPath = "/1/files_put/dropbox/Vexlo.jpg";

// Take Photo, the tips away, the shutter, the result; Share, Dropbox (the
// account is linked), and the upload under way: the stand-in holds it.
const char* const kUploading =
    "wait 1.5\ntap 160 281\nwait 1.0\nidle 0.5\ntap 160 284\nwait 0.3\ntap 160 284\nwait 0.3\nidle 0.5\n"
    "tap 162 524\nsettle 60\nwait 1.5\ntap 283 532\nwait 1.0\ntap 55 393\nwait 1.0\nidle 3.0\n"
    "screenshot uploading\n";

// The names a road's photo copy has in the private tmp folder, wherever
// one turns up below `folder`.
std::vector<std::string> photoCopiesBelow(const std::string& folder) {
  std::vector<std::string> found;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return found;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      for (auto& inner : photoCopiesBelow(path)) found.push_back(inner);
      continue;
    }
    if (name == "Vexlo.jpg" || name == "gleamrix.igo" || name.starts_with("com.vexlo.flickr.upload.") ||
        name.starts_with(".Vexlo.jpg.tmp."))
      found.push_back(path);
  }
  closedir(dir);
  return found;
}

// A data root whose Dropbox account is linked, holding the copies a run
// that crashed in mid-upload left.
void prepareDataRoot(const std::string& root) {
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((root + "/tmp").c_str(), 0700), 0);
  plat::SecretStore secrets(root + "/secrets");
  auto keychain = std::make_shared<plat::Keychain>(secrets);
  share::dropbox::DRSession("testkey", "testsecret", "dropbox", keychain)
      .updateAccessToken("usertoken", "usersecret", "9");
  for (const char* name : {"Vexlo.jpg", "gleamrix.igo", "com.vexlo.flickr.upload.6F1A"})
    std::ofstream(root + "/tmp/" + name) << "\xFF\xD8\xFF left by a crash";
}

struct EndingCase {
  const char* name;
  std::string script;
  int signal;  // sent once the screenshot "uploading" is written; 0: the script's end ends it
  int expectedStatus;
};

// A Dropbox stand-in that holds every request it gets.
class HeldDropbox {
 public:
  HeldDropbox()
      : server_([](const vxtest::LoopbackRequest&) {
          vxtest::LoopbackResponse held;
          held.hold = true;
          return held;
        },
                &identity_) {}
  std::string host() const { return "localhost:" + std::to_string(server_.port()); }
  const std::string& certificateFile() const { return identity_.certificateFile(); }
  size_t uploads() const {
    size_t n = 0;
    for (const auto& request : server_.requests()) n += request.path() == kUploadPath;
    return n;
  }

 private:
  vxtest::TlsTestIdentity identity_;
  vxtest::LoopbackHttpServer server_;
};

bool waitFor(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST(UploadCopy, EndingTheProgramDuringAnUploadLeavesNoPhotoCopy) {
  // The process's own data root, and the bundle whose identifier names the
  // keychain item the program reads the Dropbox account from.
  vxtest::TestEnvironment env;
  auto previousBundle = plat::Bundle::setMain(std::make_shared<plat::Bundle>(std::string(VX_BINARY_DIR) + "/resources"));
  const std::vector<EndingCase> cases = {
      // The upload has a few seconds to reach the stand-in before the end.
      {"the script ends during an upload", std::string(kUploading) + "idle 6.0\n", 0, 0},
      {"SIGTERM during an upload", std::string(kUploading) + "idle 900\n", SIGTERM, 128 + SIGTERM},
      {"SIGINT during an upload", std::string(kUploading) + "idle 900\n", SIGINT, 128 + SIGINT},
  };
  struct Running {
    std::unique_ptr<vxtest::TempDir> home;
    std::unique_ptr<HeldDropbox> dropbox;
    std::unique_ptr<e2e::StartedProgram> program;
  };
  std::vector<Running> runs;
  for (const auto& c : cases) {
    Running r;
    r.home = std::make_unique<vxtest::TempDir>();
    r.dropbox = std::make_unique<HeldDropbox>();
    prepareDataRoot(r.home->file("data"));
    const std::string script = r.home->file("ending.script");
    std::ofstream(script) << c.script;
    const std::string host = r.dropbox->host();
    r.program = std::make_unique<e2e::StartedProgram>(
        r.home->path(),
        std::vector<std::string>{VX_VEXLO_PATH, "--headless", "--script", script, "--output", r.home->file("shots")},
        std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "VEXLO_HOME=" + r.home->file("data"),
                                 "VEXLO_RESOURCES=" + std::string(VX_BINARY_DIR) + "/resources", "VEXLO_AUDIO=off",
                                 "VEXLO_SETTING_CameraImage=" + vxtest::testDataPath("astronaut.png"),
                                 "VEXLO_SETTING_StoreContentServer=http://127.0.0.1:9",
                                 "VEXLO_SETTING_DropboxAppKey=testkey", "VEXLO_SETTING_DropboxAppSecret=testsecret",
                                 "VEXLO_SETTING_DropboxApiHost=" + host, "VEXLO_SETTING_DropboxContentHost=" + host,
                                 "VEXLO_SETTING_DropboxWebHost=" + host,
                                 "SSL_CERT_FILE=" + r.dropbox->certificateFile(), "LSAN_OPTIONS=print_suppressions=0"});
    ASSERT_TRUE(r.program->started());
    runs.push_back(std::move(r));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    auto& r = runs[i];
    if (c.signal) {
      const std::string shot = r.home->file("shots/uploading.png");
      ASSERT_TRUE(waitFor([&] { return std::ifstream(shot).good() && r.dropbox->uploads() == 1; }, kGuardSeconds))
          << c.name << ": the moment came";
      kill(r.program->pid(), c.signal);
    }
    const auto run = r.program->finish(kGuardSeconds);
    EXPECT_FALSE(run.hung) << c.name;
    EXPECT_EQ(run.status, c.expectedStatus) << c.name << ": " << run.err;
    EXPECT_EQ(r.dropbox->uploads(), 1u) << c.name << ": the upload was under way when the program ended";
    const auto left = photoCopiesBelow(r.home->file("data"));
    EXPECT_TRUE(left.empty()) << c.name << ": " << left.front();
    r.dropbox.reset();
  }
  plat::Bundle::setMain(previousBundle);
}

}  // namespace upload_copy_test

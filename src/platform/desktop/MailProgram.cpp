/*
 * Hands a message to xdg-email: attachments are written as 0600 copies into a fresh temporary
 * folder, their paths join the arguments with subject, body and addresses, and the program is
 * started without being waited for.
 */
#include "platform/desktop/MailProgram.h"

#include "platform/core/Log.h"
#include "platform/desktop/DesktopProgram.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"

namespace plat {

namespace {

constexpr const char* kCopyPrefix = "mail-";

// A file name that stays inside its folder.
std::string plainFileName(const std::string& name) {
  std::string out;
  // Slashes and NULs become underscores, so "a/b" gives "a_b"; a name that would mean the folder
  // itself or its parent becomes "attachment".
  for (char c : name) out += (c == '/' || c == '\0') ? '_' : c;
  if (out.empty() || out == "." || out == "..") out = "attachment";
  return out;
}

void addAddresses(std::vector<std::string>& argv, const char* option, const std::vector<std::string>& addresses) {
  for (const auto& a : addresses) {
    // An empty address or one starting with '-' is skipped, so it cannot be read as an option.
    if (a.empty() || a[0] == '-') continue;
    if (option) argv.push_back(option);
    argv.push_back(a);
  }
}

}  // namespace

std::vector<std::string> MailProgram::arguments(const Message& message, const std::vector<std::string>& attachmentPaths) {
  std::vector<std::string> argv{"xdg-email", "--utf8", "--subject", message.subject, "--body", message.body};
  for (const auto& path : attachmentPaths) {
    argv.push_back("--attach");
    argv.push_back(path);
  }
  addAddresses(argv, "--cc", message.cc);
  addAddresses(argv, "--bcc", message.bcc);
  addAddresses(argv, nullptr, message.to);
  return argv;
}

bool MailProgram::handOver(const Message& message, std::function<void()> failed) {
  auto& paths = Paths::shared();
  // The mail program reads the attachments when it likes: copies stay a day.
  removeEntriesOlderThan(paths.temporary(), kCopyPrefix, kHandedOverCopyLifetime);
  std::string folder;
  std::vector<std::string> copies;
  if (!message.attachments.empty()) {
    folder = paths.makeTemporaryDirectory(kCopyPrefix);
    if (folder.empty()) return false;
    for (const auto& a : message.attachments) {
      const std::string path = folder + "/" + plainFileName(a.fileName);
      if (!writeFileAtomically(path, a.data->str(), 0600).ok()) {
        (void)removeTree(folder);
        return false;
      }
      copies.push_back(path);
    }
  }
  // The callback runs on the main loop when xdg-email ends; any nonzero status, including -1 for a
  // signal, is logged and reported through failed when given.
  const bool started = DesktopProgram::start(arguments(message, copies), [failed](int status) {
    if (status == 0) return;
    logf("MailProgram: xdg-email ended with status %d", status);
    if (failed) failed();
  });
  // A started program keeps its copies until a later sweep; only a failed start removes them at
  // once.
  if (!started && !folder.empty()) (void)removeTree(folder);
  return started;
}

}  // namespace plat

#include "platform/ui/DocumentInteractionController.h"

#include <unistd.h>

#include "platform/core/RunLoop.h"
#include "platform/desktop/DesktopProgram.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/PropertyList.h"
#include "platform/ui/Application.h"

namespace plat {

namespace {

// The last path component, without anything that could climb out of the
// hand-over folder.
std::string safeFileName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == "..") return "document";
  return name;
}

}  // namespace

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::interactionControllerWithURL(
    const std::string& path) {
  return std::make_shared<DocumentInteractionController>(path);
}

std::string DocumentInteractionController::handOverFolder() { return Paths::shared().root() + "/HandOver"; }

bool DocumentInteractionController::presentOpenInMenu(const Rect&, View*, bool) {
  lastError_.reset();
  const std::string folder = handOverFolder();
  removeEntriesOlderThan(folder, "", kHandedOverCopyLifetime);
  auto bytes = readFile(path_);
  if (!bytes) {
    lastError_ = bytes.error();
    return false;
  }
  if (!makeDirectories(folder, 0700)) {
    lastError_ = Error(kFileErrorDomain, 1, {{kLocalizedDescriptionKey, "The hand-over folder could not be made."}});
    return false;
  }
  // Unique per hand-over: wall time in milliseconds, then a counter.
  const long long stamp = static_cast<long long>(RunLoop::main().clock().wallNow() * 1000);
  const std::string name = safeFileName(path_);
  std::string copy;
  for (int n = 0;; ++n) {
    copy = folder + "/" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "") + "-" + name;
    if (!fileExists(copy)) break;
  }
  Dictionary record{{"UTI", Value(uti_)}, {"annotation", Value(annotation_)}, {"name", Value(name)}};
  if (auto written = writeFileAtomically(copy, *bytes, 0600); !written.ok()) {
    lastError_ = written.error();
    return false;
  }
  if (auto written = writeFileAtomically(copy + ".plist", writePropertyList(Value(record)), 0600); !written.ok()) {
    ::unlink(copy.c_str());
    lastError_ = written.error();
    return false;
  }
  copyPath_ = copy;
  // On a desktop the person picks the file up in the program the desktop
  // opens its type with; the copy stays in the folder either way.
  if (Application::shared().usesDesktop()) (void)DesktopProgram::start({"xdg-open", copy});
  return true;
}

}  // namespace plat

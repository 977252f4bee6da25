/*
 * Checks run on a data root after the program exited: a scan of its stderr for sanitizer reports,
 * a walk of the whole tree for leftover files plus a read-back of the defaults, and a scan of
 * vexlo.log for lines saying work still ran. Each helper reports through gtest, so a failing
 * ASSERT returns only from that helper.
 */
#include "ExitChecks.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/store/UserDefaults.h"

namespace e2e {

bool hasSanitizerReport(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos;
}

void expectDataRootWhole(const std::string& root) {
  ASSERT_TRUE(std::ifstream(root + "/defaults").good()) << "the defaults were written";
  {
    plat::UserDefaults defaults(root + "/defaults");
    EXPECT_FALSE(defaults.dictionaryRepresentation().empty()) << "the defaults read back";
  }
  std::vector<std::string> folders{root}, leftovers;
  // The walk is depth-first, with `folders` as a stack, and skips any folder that will not open.
  while (!folders.empty()) {
    const std::string folder = folders.back();
    folders.pop_back();
    DIR* dir = opendir(folder.c_str());
    if (!dir) continue;
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (e->d_type == DT_DIR) folders.push_back(folder + "/" + name);
      if (name.find(".tmp.") != std::string::npos || name.find(".corrupt-") != std::string::npos)
        leftovers.push_back(folder + "/" + name);
    }
    closedir(dir);
  }
  // Gtest streams the message only when the check fails, so front() is reached only when
  // `leftovers` is non-empty.
  EXPECT_TRUE(leftovers.empty()) << leftovers.front();
}

void expectNothingLeftRunning(const std::string& root) {
  std::ifstream log(root + "/vexlo.log");
  ASSERT_TRUE(log.good()) << "the program wrote its log";
  std::string line, stillRan;
  while (std::getline(log, line))
    if (line.find("still ran") != std::string::npos) stillRan += line + "\n";
  EXPECT_TRUE(stillRan.empty()) << stillRan;
}

}  // namespace e2e

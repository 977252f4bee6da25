#pragma once
// The desktop's mail program: a composed message is handed to `xdg-email`
// with its subject, body, recipients and attachments. The program reads an
// attachment after it has started (often only when the person sends), so
// each goes as a private copy (a 0700 folder under the data root's tmp/)
// that stays after the hand-off; copies older than a day are removed at the
// next hand-off. Main thread.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace plat {

class MailProgram {
 public:
  struct Attachment {
    std::string fileName;
    const Data* data;
  };
  struct Message {
    std::string subject, body;
    std::vector<std::string> to, cc, bcc;
    std::vector<Attachment> attachments;
  };

  // The program's arguments for a message whose attachments lie at
  // `attachmentPaths`. Addresses that would read as options are left out.
  static std::vector<std::string> arguments(const Message& message, const std::vector<std::string>& attachmentPaths);
  // Copies the attachments and starts the program. False when it could not
  // start (nothing is left behind then); `failed` runs on the main loop,
  // later, when it started but did not succeed.
  static bool handOver(const Message& message, std::function<void()> failed);
};

}  // namespace plat

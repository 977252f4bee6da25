#pragma once
// What the mail composer shows below its buttons, as a phone's mail sheet
// does: the recipients (the "To:" row even when empty, a "Cc/Bcc:" row when
// there are any), the subject, the body text (an HTML body with its tags
// taken out) and each attachment as a thumbnail with its name and size.
// Main thread only.

#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace plat {

class View;

class MailComposeSheet {
 public:
  struct Attachment {
    const Data* data;
    std::string mimeType, fileName;
  };
  struct Fields {
    std::vector<std::string> to, ccAndBcc;
    std::string subject, body;
    bool bodyIsHTML = false;
    std::vector<Attachment> attachments;
  };

  // Adds the rows to `sheet`, from `top` (points) down.
  static void addRows(View& sheet, double top, const Fields& fields);
  // "812 bytes", "245 KB", "1.4 MB".
  static std::string sizeText(size_t bytes);
  // The text an HTML body shows: tags out, line breaks for <br> and </p>,
  // the common entities decoded.
  static std::string plainText(const std::string& html);
};

}  // namespace plat

#pragma once
// What the mail composer shows below its buttons, as a phone's mail sheet
// does: the recipients (the "To:" row even when empty, a "Cc/Bcc:" row when
// there are any), the subject, the body text (an HTML body as plain text)
// and each attachment as a thumbnail with its name and size.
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
  // The text an HTML body shows, and what a mail program gets for it: tags
  // out, white space read as HTML reads it, line breaks for <br>, </p> and
  // </div> (at most one empty line in a row, none at the ends), the common
  // entities decoded, each link's address kept after its text ("text
  // (address)", or the address alone for a link with no text), pictures
  // left out.
  static std::string plainText(const std::string& html);
};

}  // namespace plat

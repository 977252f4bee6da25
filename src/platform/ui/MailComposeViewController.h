#pragma once
// The mail composer: collects recipients, subject, body and attachments;
// "Send" writes the message as an RFC 5322 file (MIME, UTF-8, base64 parts)
// into the data root's "Outbox" folder and reports Sent; on a desktop it
// hands the message to the mail program instead (MailProgram; an HTML body
// as plain text), and only when that fails keeps it in the outbox and says
// so in an alert, naming the file. "Cancel"
// reports Cancelled. Shown as a mail sheet (recipients, subject, body, each
// attachment's thumbnail, name and size) with the two buttons, so a script
// or the window's mouse can press them. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"
#include "platform/ui/ViewController.h"

namespace plat {

class MailComposeViewController;

enum class MailComposeResult : int { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeDelegate {
 public:
  virtual ~MailComposeDelegate() = default;
  virtual void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result,
                                              const Error* error) = 0;
};

class MailComposeViewController : public ViewController {
 public:
  // False when the setting "MailAccountSetUp" says no account is set up.
  static bool canSendMail();
  static std::string outboxFolder();

  void setSubject(const std::string& s) { subject_ = s; }
  void setToRecipients(std::vector<std::string> r) { to_ = std::move(r); }
  void setCcRecipients(std::vector<std::string> r) { cc_ = std::move(r); }
  void setBccRecipients(std::vector<std::string> r) { bcc_ = std::move(r); }
  void setMessageBody(const std::string& body, bool isHTML) {
    body_ = body;
    html_ = isHTML;
  }
  void addAttachmentData(const Data& data, const std::string& mimeType, const std::string& fileName);
  void setMailComposeDelegate(std::weak_ptr<MailComposeDelegate> d) { delegate_ = std::move(d); }

  // The message text as it would be written.
  std::string composeMessage() const;
  // Sends the message and tells the delegate: Sent; Failed with the error
  // when the outbox could not take it; Saved when the desktop's mail program
  // could not start and the message was kept in the outbox instead.
  void send();
  void cancel();
  // Path of the last message written.
  const std::string& lastWrittenPath() const { return lastPath_; }

  void loadView() override;

 private:
  struct Attachment {
    Data data;
    std::string mimeType, fileName;
  };
  void finish(MailComposeResult r, const Error* e);
  void handToMailProgram();
  // Writes `message` into the outbox; the file's path.
  static Result<std::string> keepInOutbox(const std::string& message);
  // The alert saying the mail program did not take the message.
  static void showKeptInOutbox(const std::string& path);
  std::string subject_, body_;
  bool html_ = false;
  std::vector<std::string> to_, cc_, bcc_;
  std::vector<Attachment> attachments_;
  std::weak_ptr<MailComposeDelegate> delegate_;
  std::string lastPath_;
};

}  // namespace plat

/*
 * Builds the composer's message and delivers it. composeMessage turns the fields into one MIME
 * text with CRLF line ends, base64 bodies and header values stripped of line breaks. send either
 * writes that text into the outbox through keepInOutbox, or on a desktop passes the fields to
 * MailProgram and falls back to the outbox. Every outcome reaches the delegate through finish,
 * which holds the controller alive across the callback. loadView shows the fields through
 * MailComposeSheet with Cancel and Send buttons that call back through a weak reference.
 */
#include "platform/ui/MailComposeViewController.h"

#include <ctime>

#include "platform/core/Descriptor.h"
#include "platform/core/HttpDate.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/MailProgram.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"
#include "platform/store/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeSheet.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace plat {

namespace {

// Encodes each three input bytes as four characters from t, and pads a tail of one or two bytes
// with "==" or "=". Five bytes give one full group of 4 characters, then the 2-byte tail gives 3
// characters plus "=", 8 in all. Empty input gives an empty string.
std::string base64(const std::vector<uint8_t>& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // i + 2 < size stops before a partial group, so after the loop i is the first byte not yet
  // encoded.
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
    out += t[v >> 18];
    out += t[(v >> 12) & 63];
    out += t[(v >> 6) & 63];
    out += t[v & 63];
  }
  // With one byte left, its 8 bits fill the first character and the top 2 bits of the second; the
  // rest of the second character is zero.
  if (i + 1 == in.size()) {
    uint32_t v = uint32_t(in[i]) << 16;
    out += t[v >> 18];
    out += t[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
    out += t[v >> 18];
    out += t[(v >> 12) & 63];
    out += t[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Splits the encoded text into lines of at most 76 characters, each ending in CRLF. 100 encoded
// characters give a 76-character line and a 24-character line, and empty input gives no lines at
// all.
std::string base64Lines(const std::vector<uint8_t>& in) {
  std::string b = base64(in), out;
  for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
  return out;
}

// Header values never carry line breaks: a subject or address with CR/LF
// could otherwise add headers of its own.
std::string headerSafe(const std::string& s) {
  std::string out;
  for (char c : s) out += (c == '\r' || c == '\n') ? ' ' : c;
  return out;
}

// Non-ASCII header text as an RFC 2047 encoded word.
std::string encodeHeader(const std::string& s) {
  // Line breaks are replaced first, so an encoded word cannot carry them either.
  std::string safe = headerSafe(s);
  bool ascii = true;
  for (unsigned char c : safe)
    if (c >= 0x80) ascii = false;
  // Pure ASCII stays as it is. Otherwise the whole value, not just its non-ASCII part, becomes one
  // encoded word.
  if (ascii) return safe;
  return "=?UTF-8?B?" + base64(std::vector<uint8_t>(safe.begin(), safe.end())) + "?=";
}

std::string joinAddresses(const std::vector<std::string>& list) {
  std::string out;
  // Joins with ", " and strips line breaks from each address. An empty list gives an empty string,
  // which composeMessage avoids by checking each list before writing its header.
  for (const auto& a : list) out += (out.empty() ? "" : ", ") + headerSafe(a);
  return out;
}

// Besides line breaks, this drops quotes, backslashes and slashes, so the name cannot end the
// quoted name= or filename= value early and carries no folder part.
std::string quoteFileName(const std::string& name) {
  std::string out;
  for (char c : headerSafe(name))
    if (c != '"' && c != '\\' && c != '/') out += c;
  return out;
}

}  // namespace

// Defaults to true when the setting is absent, so only an explicit false reports that no account
// is set up.
bool MailComposeViewController::canSendMail() { return Settings::shared().boolValue("MailAccountSetUp", true); }

std::string MailComposeViewController::outboxFolder() { return Paths::shared().root() + "/Outbox"; }

void MailComposeViewController::addAttachmentData(const Data& data, const std::string& mimeType,
                                                  const std::string& fileName) {
  // Attachment holds Data by value, so the stored entry is its own copy and the caller's object
  // need not outlive the controller.
  attachments_.push_back({data, mimeType, fileName});
}

std::string MailComposeViewController::composeMessage() const {
  // One wall time serves the boundary, the Message-ID and the Date header, so all three agree.
  double wall = RunLoop::main().clock().wallNow();
  std::string from = Settings::shared().value("MailFromAddress", "vexlo@localhost");
  // The boundary ends in the time in milliseconds: a wall time of 12.3456 s gives 12345.
  std::string boundary = "vexlo-part-" + std::to_string(static_cast<long long>(wall * 1000));
  std::string m;
  m += "From: " + headerSafe(from) + "\r\n";
  // To, Cc and Bcc headers appear only for non-empty lists, while From and Subject are always
  // written. Bcc goes into the message text itself.
  if (!to_.empty()) m += "To: " + joinAddresses(to_) + "\r\n";
  if (!cc_.empty()) m += "Cc: " + joinAddresses(cc_) + "\r\n";
  if (!bcc_.empty()) m += "Bcc: " + joinAddresses(bcc_) + "\r\n";
  m += "Subject: " + encodeHeader(subject_) + "\r\n";
  m += "Date: " + HttpDate::format(wall, HttpDate::Zone::NumericUtc) + "\r\n";
  m += "Message-ID: <" + boundary + "@vexlo.local>\r\n";
  m += "MIME-Version: 1.0\r\n";
  // The body is always base64, whatever its type, so long lines and non-ASCII text need no further
  // handling.
  std::string bodyType = std::string(html_ ? "text/html" : "text/plain") + "; charset=UTF-8";
  std::vector<uint8_t> bodyBytes(body_.begin(), body_.end());
  // With no attachments, the body is the whole message: one part with its own Content-Type and no
  // boundary lines.
  if (attachments_.empty()) {
    m += "Content-Type: " + bodyType + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(bodyBytes);
    return m;
  }
  // Otherwise the message is multipart/mixed. The body is the first part, then comes one part per
  // attachment in the order added, each opened by "--" and the boundary, and the whole is closed
  // by the boundary followed by "--".
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  m += "--" + boundary + "\r\nContent-Type: " + bodyType + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
       base64Lines(bodyBytes);
  for (const auto& a : attachments_) {
    // The same cleaned name serves both the Content-Type name and the Content-Disposition
    // filename.
    std::string name = quoteFileName(a.fileName);
    m += "--" + boundary + "\r\nContent-Type: " + headerSafe(a.mimeType) + "; name=\"" + name + "\"\r\n" +
         "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n" +
         base64Lines(a.data.bytes);
  }
  m += "--" + boundary + "--\r\n";
  return m;
}

// Writes the text into a new .eml file in the outbox and returns its path, or an error when the
// folder or file cannot be made. It is static, so the keep lambda in handToMailProgram can call it
// without the controller.
Result<std::string> MailComposeViewController::keepInOutbox(const std::string& message) {
  std::string folder = outboxFolder();
  if (!makeDirectories(folder, 0700))
    return Error("VXMailErrorDomain", 1, {{kLocalizedDescriptionKey, "The outbox folder could not be made."}});
  // Unique per message: wall time in milliseconds, then a counter.
  long long stamp = static_cast<long long>(RunLoop::main().clock().wallNow() * 1000);
  std::string path;
  // Tries stamp.eml, then stamp-1.eml, stamp-2.eml and so on, taking the first name readFile
  // cannot read. Two messages in the same millisecond therefore get different files.
  for (int n = 0;; ++n) {
    path = folder + "/" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "") + ".eml";
    if (!readFile(path)) break;
  }
  if (auto written = writeFileAtomically(path, message); !written.ok()) return written.error();
  return path;
}

void MailComposeViewController::showKeptInOutbox(const std::string& path) {
  auto alert = std::make_shared<AlertView>("Mail Not Sent",
                                           "The mail program could not be opened. The message is kept in " +
                                               shownPath(path) + ".",
                                           std::weak_ptr<AlertViewDelegate>(), "OK");
  alert->show();
}

// On a desktop the mail program is tried first. Elsewhere the composed text goes straight to the
// outbox and Sent is reported; lastWrittenPath changes only when the write succeeds.
void MailComposeViewController::send() {
  if (Application::shared().usesDesktop()) {
    handToMailProgram();
    return;
  }
  auto kept = keepInOutbox(composeMessage());
  if (!kept) {
    finish(MailComposeResult::Failed, &kept.error());
    return;
  }
  lastPath_ = *kept;
  finish(MailComposeResult::Sent, nullptr);
}

void MailComposeViewController::handToMailProgram() {
  // The mail program takes the body as plain text: markup handed to it
  // would arrive as text, tags and all.
  MailProgram::Message message{subject_, html_ ? MailComposeSheet::plainText(body_) : body_, to_, cc_, bcc_, {}};
  // Attachments are passed as pointers into attachments_, not as copies.
  for (const auto& a : attachments_) message.attachments.push_back({a.fileName, &a.data});
  // Composed now, so the message can still be kept when the program fails
  // after this screen has gone.
  const std::string text = composeMessage();
  // Captures only the text and calls only static functions, so it never touches the controller. It
  // is given to handOver; when it runs, it keeps the text and shows the alert, and shows nothing
  // if the write fails.
  auto keep = [text] {
    if (auto kept = keepInOutbox(text)) showKeptInOutbox(*kept);
  };
  // When handOver accepts, Sent is reported and no outbox file is written now.
  if (MailProgram::handOver(message, keep)) {
    finish(MailComposeResult::Sent, nullptr);
    return;
  }
  // handOver refused, so the message is kept in the outbox, the alert names the file and the
  // delegate hears Saved. Only a failed write reports Failed.
  auto kept = keepInOutbox(text);
  if (!kept) {
    finish(MailComposeResult::Failed, &kept.error());
    return;
  }
  lastPath_ = *kept;
  showKeptInOutbox(*kept);
  finish(MailComposeResult::Saved, nullptr);
}

void MailComposeViewController::cancel() { finish(MailComposeResult::Cancelled, nullptr); }

// The shared_from_this copy keeps the controller alive while the delegate runs, even if the
// delegate drops its other references; the controller must therefore be owned by a shared_ptr.
// With no delegate, or an expired one, nothing is reported.
void MailComposeViewController::finish(MailComposeResult r, const Error* e) {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->mailComposeControllerDidFinish(*this, r, e);
}

void MailComposeViewController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::white());
  // The title row shows the subject, centred across the width less 10 points on each side.
  auto title = std::make_shared<Label>(Rect(10, 30, v->bounds().width() - 20, 30));
  title->setText(subject_);
  title->setTextAlignment(TextAlignment::Center);
  v->addSubview(title);
  // The buttons hold the controller only weakly, so the view does not keep it alive, and a press
  // after the controller is gone does nothing.
  std::weak_ptr<ViewController> self = weak_from_this();
  auto cancelButton = std::make_shared<Button>(Rect(10, 70, 140, 44));
  cancelButton->setTitle(std::string("Cancel"), kControlStateNormal);
  cancelButton->setTitleColor(Color(0, 0.48, 1), kControlStateNormal);
  cancelButton->addTarget(this, [self](Control&) {
    if (auto s = std::static_pointer_cast<MailComposeViewController>(self.lock())) s->cancel();
  }, kControlEventTouchUpInside);
  // Send sits 10 points from the right edge, mirroring Cancel on the left.
  auto sendButton = std::make_shared<Button>(Rect(v->bounds().width() - 150, 70, 140, 44));
  sendButton->setTitle(std::string("Send"), kControlStateNormal);
  sendButton->setTitleColor(Color(0, 0.48, 1), kControlStateNormal);
  sendButton->addTarget(this, [self](Control&) {
    if (auto s = std::static_pointer_cast<MailComposeViewController>(self.lock())) s->send();
  }, kControlEventTouchUpInside);
  v->addSubview(cancelButton);
  v->addSubview(sendButton);
  // Cc and Bcc recipients share one list, Cc first. Attachment entries point into attachments_
  // rather than copying the data.
  MailComposeSheet::Fields fields{to_, cc_, subject_, body_, html_, {}};
  fields.ccAndBcc.insert(fields.ccAndBcc.end(), bcc_.begin(), bcc_.end());
  for (const auto& a : attachments_) fields.attachments.push_back({&a.data, a.mimeType, a.fileName});
  // Rows start at 118 points, just below the buttons, which end at 70 + 44 = 114.
  MailComposeSheet::addRows(*v, 118, fields);
  setView(v);
}

}  // namespace plat

/*
 * Turns a failed catalogue or pack download into words for the user and text for the log.
 * answerFailure, fileFailure and requestFailureText first sort an HTTP status, a file error chain
 * or a request's error into a VXStoreFailure. storeFailureText then maps that value to a localised
 * sentence, with the pack or store wording chosen by subject. systemErrorIn walks an error's
 * underlying chain, so fileFailure and failureLogText both read the same POSIX or file error
 * beneath any wrapping error.
 */
#include "store/catalog/VXStoreFailure.h"

#include <cerrno>

#include "net/NetHTTPRequest.h"
#include "net/Reachability.h"
#include "platform/core/Error.h"
#include "platform/core/Format.h"
#include "platform/net/HttpClientStream.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileWrite.h"
#include "store/catalog/VXStoreText.h"

namespace store {

namespace {

// Picks one of the two wordings before localising, so only the chosen one is looked up; any
// subject other than Catalogue gets the pack wording.
std::string subjectText(VXStoreSubject subject, const char* pack, const char* catalogue) {
  return storeText(subject == VXStoreSubject::Catalogue ? catalogue : pack);
}

// The first system error in `error`'s chain, itself included.
const plat::Error* systemErrorIn(const plat::Error& error) {
  // The walk starts at `error` itself, so a top-level POSIX or file error is returned as it is,
  // and it stops when underlying() yields null.
  for (const plat::Error* e = &error; e; e = e->underlying().get())
    if (e->domain() == plat::kPOSIXErrorDomain || e->domain() == plat::kFileErrorDomain) return e;
  return nullptr;
}

}  // namespace

std::string storeFailureText(VXStoreFailure failure, VXStoreSubject subject, uint64_t limit) {
  switch (failure) {
    case VXStoreFailure::Missing: return kFileDoesNotExist;
    case VXStoreFailure::Unreadable: return storeText("The store could not be read");
    case VXStoreFailure::Unpack: return storeText("The pack could not be unpacked");
    case VXStoreFailure::Connection: return storeText("No connection");
    case VXStoreFailure::Unreachable: return storeText("The store could not be reached");
    case VXStoreFailure::Stopped: return storeText("The download stopped. Try again.");
    case VXStoreFailure::NoSpace:
      return subjectText(subject, "There is not enough space on the disk for the pack.",
                         "There is not enough space on the disk for the store.");
    case VXStoreFailure::NotSaved:
      return subjectText(subject, "The pack could not be saved.", "The store could not be saved.");
    // The %@ is filled with `limit` in words, which for a request is its maxDownloadSize.
    case VXStoreFailure::TooLarge:
      return plat::format(subjectText(subject, "The pack is larger than %@; the download was stopped.",
                                      "The store is larger than %@; the download was stopped."),
                          plat::sizeInWords(limit));
    case VXStoreFailure::NameTooLong:
      return subjectText(subject, "A name in the pack is too long for this disk.",
                         "A name in the store is too long for this disk.");
    case VXStoreFailure::PackNameTooLong: return storeText("The pack's name is too long for this disk.");
    case VXStoreFailure::NameUnusable: return storeText("The store cannot keep a pack of this name.");
    case VXStoreFailure::FolderTaken: return storeText("The pack would share its folder with another pack.");
  }
  // Reached only for a failure value outside the listed enumerators, which falls back to the
  // missing-file text.
  return kFileDoesNotExist;
}

VXStoreFailure answerFailure(int status) {
  // A 2xx status lands here when no file came with it, so a 200 with an empty body is Missing; a
  // 500 or 403 is Unreadable.
  if (status == 404 || status == 410 || (status >= 200 && status < 300)) return VXStoreFailure::Missing;
  return VXStoreFailure::Unreadable;
}

VXStoreFailure fileFailure(const plat::Error& error) {
  const plat::Error* system = systemErrorIn(error);
  // With no system error beneath, the fault lies in the archive's content, not in writing it.
  if (!system) return VXStoreFailure::Unpack;
  // The code is narrowed to int so it compares with errno values; the no-space test comes before
  // the name test.
  const int code = static_cast<int>(system->code());
  if (plat::isNoSpaceError(code)) return VXStoreFailure::NoSpace;
  // Any other system error, such as EACCES, is NotSaved.
  return code == ENAMETOOLONG ? VXStoreFailure::NameTooLong : VXStoreFailure::NotSaved;
}

std::string failureLogText(const plat::Error& error) {
  std::string text = error.localizedDescription();
  // Why, when the error says (the proxy setting a request could not use).
  if (auto reason = error.userInfo().find(plat::kLocalizedFailureReasonKey);
      reason != error.userInfo().end() && reason->second.isString())
    text += ": " + reason->second.asString();
  // Skipped when the system error is `error` itself, whose description is already the text; the
  // find keeps a reason already quoted from appearing twice.
  if (const plat::Error* system = systemErrorIn(error); system && system != &error) {
    const std::string reason = system->localizedDescription();
    if (text.find(reason) == std::string::npos) text += ": " + reason;
  }
  return text;
}

std::string requestFailureText(const net::NetHTTPRequest& request, VXStoreSubject subject,
                               net::Reachability& reachability) {
  const auto error = request.error();
  // A request without an error is read as a missing file.
  if (!error) return storeFailureText(VXStoreFailure::Missing);
  using Code = net::NetRequestErrorCode;
  // Only codes in the request's own domain are compared below; an error of any other domain is
  // read as code 0.
  const long code = error->domain() == net::kNetHTTPRequestErrorDomain ? error->code() : 0;
  if (code == long(Code::ResponseTooLarge))
    return storeFailureText(VXStoreFailure::TooLarge, subject, request.maxDownloadSize());
  if (code == long(Code::FileManagement)) {
    // A request's file errors are its own files': never the archive's.
    const VXStoreFailure failure = fileFailure(*error);
    // Unpack here only means no system error lies beneath, and a request writes no archive
    // content, so it is said as NotSaved.
    return storeFailureText(failure == VXStoreFailure::Unpack ? VXStoreFailure::NotSaved : failure, subject);
  }
  // Any request error other than a failed or timed-out connection is said as unreachable, without
  // asking the network.
  if (code != long(Code::ConnectionFailure) && code != long(Code::RequestTimedOut))
    return storeFailureText(VXStoreFailure::Unreachable);
  // Asked only once a request failed: reading the interfaces costs a
  // system call, which a failure can afford.
  if (reachability.internetConnectionStatus() == net::NetworkStatus::NotReachable)
    return storeFailureText(VXStoreFailure::Connection);
  // A non-zero status means the server had begun to answer, so the download stopped part-way; 0
  // means no answer ever came.
  return storeFailureText(request.responseStatusCode() != 0 ? VXStoreFailure::Stopped : VXStoreFailure::Unreachable);
}

// Same classification, with the process-wide reachability passed in.
std::string requestFailureText(const net::NetHTTPRequest& request, VXStoreSubject subject) {
  return requestFailureText(request, subject, net::Reachability::sharedReachability());
}

}  // namespace store

#pragma once
// What a failed catalogue or pack download says to the user. "File does not
// exist!" stays for a file that is truly missing (not on the server, or
// empty); the other failures are said in plain words from the localisation
// table, by their cause, and their technical reason (the engine's text,
// with its path) goes to the log only. Main thread.

#include <cstdint>
#include <string>

namespace net {
class NetHTTPRequest;
class Reachability;
}  // namespace net

namespace plat {
class Error;
}

namespace store {

inline constexpr const char* kFileDoesNotExist = "File does not exist!";

enum class VXStoreFailure : int {
  Missing,     // not on the server, or empty
  Unreadable,  // the server's answer or the catalogue document cannot be used
  Unpack,      // the pack's archive cannot be unpacked into its folder
  Connection,  // the connection failed or timed out while this machine has no network
  Unreachable, // the connection failed or timed out before the server answered, the network being up
  Stopped,     // the connection was cut or timed out after the server began to answer
  NoSpace,     // a file could not be written: the disk is full, or the user's quota used up
  NotSaved,    // a file could not be written or moved into place for another reason
  TooLarge,    // the download passed the largest file the store takes, and was stopped
  NameTooLong, // a name in the archive is longer than the store folder's file system takes
  // A pack refused for its name before its download: its archive's name
  // would be longer than the store folder's file system takes; it names no
  // folder of its own in the store (a name that leaves the folder, or one
  // of the store's own); its folder is another product's pack's (installed
  // there, or named by the catalogue too).
  PackNameTooLong,
  NameUnusable,
  FolderTaken,
};

// What a download was for: the words name it.
enum class VXStoreSubject : int { Pack, Catalogue };

// The user's words for `failure` of a `subject`; TooLarge names `limit`
// (bytes) in words.
std::string storeFailureText(VXStoreFailure failure, VXStoreSubject subject = VXStoreSubject::Pack,
                             uint64_t limit = 0);

// A finished request that brought no file: 404 and 410 (and an empty 2xx
// answer) mean the file is missing; any other status that the answer is unusable.
VXStoreFailure answerFailure(int status);

// A file that could not be written, moved or unpacked: NoSpace when the
// system's error beneath `error` (its chain, in the POSIX or the file
// domain) says the disk has no room left; NameTooLong when it says a name
// is too long; NotSaved for any other such error; Unpack when no system
// error is beneath it (the archive itself).
VXStoreFailure fileFailure(const plat::Error& error);

// What the log says of a failure: the engine's own text (with the path it
// names), the failure reason it gives, and the system's reason beneath it,
// when it does not say it already.
std::string failureLogText(const plat::Error& error);

// The user's words for a failed request: a connection that failed or timed
// out is "No connection" when `reachability` finds no network; else, when
// the server had begun its answer (a reset or a cut in the middle of a
// download, a trickle that ran past the deadline), the download stopped;
// else the store could not be reached (a server name that does not resolve,
// a server that is down, too many redirects). A body past the request's
// largest download is TooLarge; a file the request could not write or move
// into place is said by its cause (fileFailure). Without an error the file
// is missing.
std::string requestFailureText(const net::NetHTTPRequest& request, VXStoreSubject subject,
                               net::Reachability& reachability);
// The same, asking the shared reachability.
std::string requestFailureText(const net::NetHTTPRequest& request, VXStoreSubject subject);

}  // namespace store

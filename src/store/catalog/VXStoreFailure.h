#pragma once
// What a failed catalogue or pack download says to the user. "File does not
// exist!" stays for a file that is truly missing (not on the server, or
// empty); the other failures are said in plain words from the localisation
// table, and their technical reason goes to the log only. Main thread.

#include <string>

namespace net {
class NetHTTPRequest;
class Reachability;
}  // namespace net

namespace store {

inline constexpr const char* kFileDoesNotExist = "File does not exist!";

enum class VXStoreFailure : int {
  Missing,     // not on the server, or empty
  Unreadable,  // the server's answer or the catalogue document cannot be used
  Unpack,      // the pack's archive cannot be unpacked into its folder
  Connection,  // the connection failed or timed out while this machine has no network
  Unreachable, // the connection failed or timed out before the server answered, the network being up
  Stopped,     // the connection was cut or timed out after the server began to answer
};

// The user's words for `failure`.
std::string storeFailureText(VXStoreFailure failure);

// A finished request that brought no file: 404 and 410 (and an empty 2xx
// answer) mean the file is missing; any other status that the answer is unusable.
VXStoreFailure answerFailure(int status);

// The user's words for a failed request: a connection that failed or timed
// out is "No connection" when `reachability` finds no network; else, when
// the server had begun its answer (a reset or a cut in the middle of a
// download, a trickle that ran past the deadline), the download stopped;
// else the store could not be reached (a server name that does not resolve,
// a server that is down). Other errors (a cancel, too many redirects) keep
// the request's own description. Without an error the file is missing.
std::string requestFailureText(const net::NetHTTPRequest& request, net::Reachability& reachability);
// The same, asking the shared reachability.
std::string requestFailureText(const net::NetHTTPRequest& request);

}  // namespace store

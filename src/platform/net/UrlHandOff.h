#pragma once
// One program per data root, and the way a later start reaches it. The
// first program on a data root takes a lock (InstanceLock, a file beside
// the socket) and listens on a local (AF_UNIX) socket that only the same
// user can reach: the socket lies in a private folder (owned by the user,
// mode 0700, not a symbolic link), has mode 0600 itself, and the listener
// checks every peer's user id (SO_PEERCRED). A later `vexlo URL` finds the
// lock taken and hands its URL over instead, as `vexlo` alone hands over a
// request to show itself; only the holder ever removes the socket, and only
// its own.
//
// A message is one URL of at most kMaxMessage bytes whose scheme is one of
// the listener's, or kShowYourself; anything else is refused with a reason
// the sender can show. Knows nothing of what a URL means: the receiver gets
// it on the listener's own thread and must move it where it belongs.

#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Descriptor.h"
#include "platform/core/Result.h"
#include "platform/net/InstanceLock.h"

namespace plat {

class UrlHandOff {
 public:
  static constexpr size_t kMaxMessage = 4096;
  // What a start with no URL hands over: the running program shows itself.
  static constexpr std::string_view kShowYourself = "show";
  // Gets a URL of the listener's schemes, or "" for a request to show
  // itself, on the listener's thread. True when it has taken the message
  // (queued it for a main loop that will run it); false when the program is
  // ending and takes nothing more.
  using Receiver = std::function<bool(const std::string& url)>;

  // Where the program of one data root holds its lock and listens.
  struct Place {
    std::string folder, socket, lock;
  };
  // The place of `dataRoot`: a folder "vexlo" under `runtimeDirectory`
  // ($XDG_RUNTIME_DIR, "" when unset) when that is a folder, else the data
  // root's own tmp/, else /tmp/vexlo-<uid>: the first where the socket's
  // path fits a local socket's address. Socket and lock are named from a
  // hash of the data root's real path, so a data root of any length has
  // one, and two data roots never share one.
  static Place placeFor(const std::string& dataRoot, const std::string& runtimeDirectory);

  // What became of a message handed over.
  enum class Delivery : int { Delivered = 0, NoListener = 1, Refused = 2, Ending = 3 };
  struct Outcome {
    Delivery delivery;
    std::string reason;  // why it was not delivered
  };

  // A start on a place: this process holds it (and listens, unless
  // `listenProblem` says why not), or handed its message to the holder.
  struct Claim {
    InstanceLock lock;
    std::unique_ptr<UrlHandOff> listener;
    std::string listenProblem;
    Outcome outcome{Delivery::NoListener, ""};
    bool holds() const { return lock.held(); }
  };
  // Makes the place's folder (mode 0700) and takes its lock, then listens
  // for URLs of `schemes` (lower case); or, when another holds the lock,
  // sends `message` to it (an empty message is not sent: the outcome is
  // then Refused with no reason). A holder that does not answer yet (it is
  // starting, or ending) is tried again after `pause(seconds)` until
  // `waitSeconds` have passed, or until `pause` returns false. Refused when
  // the folder cannot be made or reached, is not private, or the lock
  // cannot be taken.
  static Claim claim(const Place& place, const std::string& message, std::vector<std::string> schemes,
                     Receiver receiver, double waitSeconds, const std::function<bool(double seconds)>& pause);

  // Listens at `socketPath`, whose place's lock the caller holds: a socket
  // found there was left by a holder that ended and is replaced.
  // Connections from any user but `allowedUser` are refused. Fails when the
  // path is too long for a local socket or its folder is not private.
  static Result<std::unique_ptr<UrlHandOff>> listen(const std::string& socketPath, std::vector<std::string> schemes,
                                                    Receiver receiver, uid_t allowedUser = ::getuid());
  // Stops the listener's thread and removes the socket, when the socket at
  // its path is still the one it made.
  ~UrlHandOff();
  UrlHandOff(const UrlHandOff&) = delete;
  UrlHandOff& operator=(const UrlHandOff&) = delete;

  // Sends `message` to the listener at `socketPath`. NoListener only when
  // the folder or the socket does not exist or nothing listens on it;
  // Ending when the listener's program is ending; Refused when the listener
  // said no, or the socket or its folder cannot be reached or would let
  // another user in (then nothing is sent). Blocks for at most a few
  // seconds.
  static Outcome send(const std::string& socketPath, const std::string& message);

  // Why a URL would be refused, "" when it is a URL of one of `schemes`.
  static std::string refusal(const std::string& message, const std::vector<std::string>& schemes);

 private:
  UrlHandOff(Descriptor listenFd, Descriptor::Pipe wake, std::string path, dev_t device, ino_t inode,
             std::vector<std::string> schemes, Receiver receiver, uid_t allowedUser);
  void serve();
  void answer(int connection);
  Descriptor listenFd_;
  Descriptor::Pipe wake_;
  std::string path_;
  dev_t device_;
  ino_t inode_;
  std::vector<std::string> schemes_;
  Receiver receiver_;
  uid_t allowedUser_;
  std::thread thread_;
};

}  // namespace plat

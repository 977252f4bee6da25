#pragma once
// One program per data root, and the way a later start reaches it. The
// first program on a data root takes a lock (InstanceLock, a file beside
// the socket, both in the data root's tmp/) and listens on a local (AF_UNIX) socket that only the same
// user can reach: the socket lies in a private folder (owned by the user,
// mode 0700, not a symbolic link), has mode 0600 itself, and the listener
// checks every peer's user id (SO_PEERCRED). A later `vexlo URL` finds the
// lock taken and hands its URL over instead, as `vexlo` alone hands over a
// request to show itself, once it has checked that the listener is of its
// own user too; only the holder ever removes the socket, and only its own.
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
#include "platform/core/HeldPath.h"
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

  // Where the program of one data root holds its lock and listens. Paths
  // under the held root: the reasons a start gives name them as shown.
  struct Place {
    HeldPath folder, socket, lock;
  };
  // The place of `dataRoot`: always its own tmp/, whatever runtime folder
  // a start sees ($XDG_RUNTIME_DIR is set in a desktop session and unset in
  // a terminal without one, under sudo or cron), so every start on one data
  // root meets the one lock. Socket and lock have fixed names: the folder
  // says which data root they belong to, so a start that reaches the root
  // by another path (after a rename, through a bind mount or a link) meets
  // them too. A socket is reached through its folder's descriptor, so a
  // folder's path of any length serves.
  static Place placeFor(const HeldPath& dataRoot);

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
  // Makes the place's folder (mode 0700), opens and checks it, and takes
  // its lock through that descriptor, then listens for URLs of `schemes`
  // (lower case); or, when another holds the lock, sends `message` to it
  // (an empty message is not sent: the outcome is then Refused with no
  // reason). A holder that does not listen yet (it is starting) or is
  // ending is tried again after `pause(seconds)` until `waitSeconds` have
  // passed, or until `pause` returns false. Refused when the folder cannot
  // be made or reached, is not private, or the lock cannot be taken, and
  // when a listening holder does not answer within kExchangeSeconds.
  static Claim claim(const Place& place, const std::string& message, std::vector<std::string> schemes,
                     Receiver receiver, double waitSeconds, const std::function<bool(double seconds)>& pause);

  // Listens at `socketPath`, whose place's lock the caller holds: a socket
  // found there was left by a holder that ended and is replaced.
  // Connections from any user but `allowedUser` are refused. Fails when the
  // socket's folder is not private.
  static Result<std::unique_ptr<UrlHandOff>> listen(const std::string& socketPath, std::vector<std::string> schemes,
                                                    Receiver receiver, uid_t allowedUser = ::geteuid());
  // Stops the listener's thread and removes the socket, when the socket of
  // its name in its folder is still the one it made.
  ~UrlHandOff();
  UrlHandOff(const UrlHandOff&) = delete;
  UrlHandOff& operator=(const UrlHandOff&) = delete;

  // Sends `message` to the listener at `socketPath`. NoListener only when
  // the folder or the socket does not exist or nothing listens on it;
  // Ending when the listener's program is ending; Refused when the listener
  // said no or did not answer in time, or the socket or its folder cannot
  // be reached or would let another user in, or the listener is not
  // `listenerUser` (then nothing is sent). Connecting, writing and reading
  // together take at most kExchangeSeconds.
  static constexpr double kExchangeSeconds = 5.0;
  static Outcome send(const std::string& socketPath, const std::string& message, uid_t listenerUser = ::geteuid());

  // Why a URL would be refused, "" when it is a URL of one of `schemes`.
  static std::string refusal(const std::string& message, const std::vector<std::string>& schemes);

 private:
  UrlHandOff(Descriptor listenFd, Descriptor::Pipe wake, Descriptor folder, std::string name, dev_t device,
             ino_t inode, std::vector<std::string> schemes, Receiver receiver, uid_t allowedUser);
  // The same as listen and send, in the folder open as `folder`; `shown` is
  // the socket's path, for the reasons' words.
  static Result<std::unique_ptr<UrlHandOff>> listenIn(Descriptor folder, const std::string& name,
                                                      const std::string& shown, std::vector<std::string> schemes,
                                                      Receiver receiver, uid_t allowedUser);
  static Outcome sendIn(int folder, const std::string& name, const std::string& shown, const std::string& message,
                        uid_t listenerUser);
  void serve();
  void answer(int connection);
  Descriptor listenFd_;
  Descriptor::Pipe wake_;
  Descriptor folder_;
  std::string name_;
  dev_t device_;
  ino_t inode_;
  std::vector<std::string> schemes_;
  Receiver receiver_;
  uid_t allowedUser_;
  std::thread thread_;
};

}  // namespace plat

#pragma once
// Hands one URL from a short-lived process to the running program through a
// local (AF_UNIX) socket that only the same user can reach: the socket lies
// in a private folder (owned by the user, mode 0700, not a symbolic link),
// has mode 0600 itself, and the listener checks every peer's user id
// (SO_PEERCRED). A message is one URL of at most kMaxMessage bytes whose
// scheme is one of the listener's; anything else is refused with a reason
// the sender can show. Knows nothing of what a URL means: the receiver gets
// it on the listener's own thread and must move it where it belongs.

#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Result.h"

namespace plat {

class UrlHandOff {
 public:
  static constexpr size_t kMaxMessage = 4096;
  using Receiver = std::function<void(const std::string& url)>;

  // Listens at `socketPath` (its folder is made 0700 when missing) for URLs
  // of `schemes` (lower case); connections from any user but
  // `allowedUser` are refused. Fails when the path is too long for a local
  // socket, the folder is not private, or another listener answers there.
  static Result<std::unique_ptr<UrlHandOff>> listen(const std::string& socketPath, std::vector<std::string> schemes,
                                                    Receiver receiver, uid_t allowedUser = ::getuid());
  // Stops the listener's thread and removes the socket.
  ~UrlHandOff();
  UrlHandOff(const UrlHandOff&) = delete;
  UrlHandOff& operator=(const UrlHandOff&) = delete;

  enum class Delivery : int { Delivered = 0, NoListener = 1, Refused = 2 };
  struct Outcome {
    Delivery delivery;
    std::string reason;  // why it was not delivered
  };
  // Sends `url` to the listener at `socketPath`. NoListener when nothing
  // listens there; Refused when the listener said no or the socket or its
  // folder would let another user in (then nothing is sent). Blocks for at
  // most a few seconds.
  static Outcome send(const std::string& socketPath, const std::string& url);

  // Why a message would be refused, "" when it is a URL of one of `schemes`.
  static std::string refusal(const std::string& message, const std::vector<std::string>& schemes);

 private:
  UrlHandOff(int listenFd, int wakeFd, std::string path, std::vector<std::string> schemes, Receiver receiver,
             uid_t allowedUser);
  void serve();
  void answer(int connection);
  int listenFd_, wakeRead_, wakeWrite_;
  std::string path_;
  std::vector<std::string> schemes_;
  Receiver receiver_;
  uid_t allowedUser_;
  std::thread thread_;
};

}  // namespace plat

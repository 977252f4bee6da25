#pragma once
// What a person reads when a share road fails, and what the log keeps of it.
// The upload roads and the Flickr sign-in turn the error they ended with
// into one sentence here, so neither the network engine's text, nor a
// service's reply, nor an error domain reaches the screen. The log keeps the
// road's step and each error of the chain with its domain, code and a
// bounded excerpt of its text (`plat::UrlReplyCollector::excerpt`), so a
// service that answers megabytes cannot flood the log. Main thread.

#include <cstdint>
#include <string>

namespace plat {
class Error;
}

namespace share {

enum class VXShareStep : std::uint8_t { SignIn, Upload };

class VXShareFailure {
 public:
  // The sentence for `error`, chosen by what happened (the table in the
  // .cpp, one for every service) and naming `service` ("Flickr").
  static std::string sentence(const std::string& service, VXShareStep step, const plat::Error& error);
  // Logs "<road>: <step> failed" with the error chain.
  static void log(const std::string& road, const std::string& step, const plat::Error& error);
  // Both: logs, then answers the sentence.
  static std::string report(const std::string& road, const std::string& step, const std::string& service,
                            VXShareStep shareStep, const plat::Error& error);
  // Whether the service refused the user's sign-in or stored token (HTTP
  // 401, its invalid-token verdict): a road forgets the token then, so the
  // next share signs in again; any other failure keeps it.
  static bool isRefusedSignIn(const plat::Error& error);
  // A road that cannot start because `setting` is empty: the log names the
  // setting, an alert says the service is not set up on this computer.
  static void alertNotSetUp(const std::string& road, const std::string& service, const char* setting);
};

}  // namespace share

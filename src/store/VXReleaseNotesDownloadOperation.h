#pragma once
// Looks the application up on the app store's public lookup endpoint and
// reads its current version and release notes from the JSON reply
// ("results"[0]."version" and ."releaseNotes"). Run on a one-wide operation
// queue by the new-version check; the exchange runs on the operation's own
// thread (a private run loop drives its URL connection), so it needs nothing
// of the main loop, and the completion block runs there too.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "store/ReleaseNotesLookup.h"

namespace plat {
class RunLoop;
class UrlConnection;
}  // namespace plat

namespace store {

inline constexpr const char* kReleaseNotesErrorDomain = "org.vexlo.store.ReleaseNotesErrorDomain";

class VXReleaseNotesDownloadOperation final : public ReleaseNotesLookup {
 public:
  // Against the "ReleaseNotesLookupURL" setting and the locale's country.
  explicit VXReleaseNotesDownloadOperation(const std::string& appId);
  VXReleaseNotesDownloadOperation(const std::string& endpoint, const std::string& appId, const std::string& country);
  ~VXReleaseNotesDownloadOperation() override;

  const std::string& requestURL() const { return requestURL_; }
  std::optional<plat::Error> error() const override;
  std::string version() const override;
  std::string releaseNotesText() const override;
  void cancel() override;

  // Reads a lookup reply: sets version and notes, or the operation's error.
  void readReply(const std::string& reply);

 protected:
  void main() override;

 private:
  std::string requestURL_;
  mutable std::mutex mutex_;
  std::optional<plat::Error> error_;
  std::string version_, releaseNotesText_;
  std::shared_ptr<plat::UrlConnection> connection_;
  plat::RunLoop* loop_ = nullptr;
};

// The factory the shell gives the new-version check.
ReleaseNotesLookupFactory releaseNotesLookupFactory();

}  // namespace store

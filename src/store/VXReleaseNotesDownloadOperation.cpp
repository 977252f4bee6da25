/*
 * Looks up an app's release notes with one HTTP request run on the operation's thread. The URL
 * joins an endpoint, the app id and a country code. main drives a private run loop until the reply
 * is complete or the lookup is cancelled, then readReply takes the notes and version from the
 * first JSON result. Every result is guarded by one mutex, because cancel and the getters may run
 * on other threads while main runs.
 */
#include "store/VXReleaseNotesDownloadOperation.h"

#include "net/JsonParser.h"
#include "platform/core/Format.h"
#include "platform/core/NetworkActivity.h"
#include "platform/core/RunLoop.h"
#include "platform/net/PercentEscape.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/store/Locale.h"
#include "store/catalog/VXStoreSettings.h"

namespace store {

// When no country is given, the code comes from the current locale.
VXReleaseNotesDownloadOperation::VXReleaseNotesDownloadOperation(const std::string& appId)
    : VXReleaseNotesDownloadOperation(VXStoreSettings::releaseNotesLookupURL(), appId,
                                      plat::Locale::current().countryCode()) {}

VXReleaseNotesDownloadOperation::VXReleaseNotesDownloadOperation(const std::string& endpoint, const std::string& appId,
                                                                 const std::string& country)
    : requestURL_(plat::format("%@?id=%@&country=%@", endpoint, plat::percentEscape(appId, "&=+#?"),
                               plat::percentEscape(country, "&=+#?"))) {}

VXReleaseNotesDownloadOperation::~VXReleaseNotesDownloadOperation() = default;

std::optional<plat::Error> VXReleaseNotesDownloadOperation::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

std::string VXReleaseNotesDownloadOperation::version() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return version_;
}

std::string VXReleaseNotesDownloadOperation::releaseNotesText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return releaseNotesText_;
}

void VXReleaseNotesDownloadOperation::readReply(const std::string& reply) {
  net::JsonParser parser;
  auto value = parser.fragmentWithString(reply);
  std::lock_guard<std::mutex> lock(mutex_);
  // Falls through to the error below if the reply is not an object, has no non-empty results array
  // starting with an object, or its first result has no string releaseNotes.
  if (value && value->isDictionary()) {
    const auto& top = value->asDictionary();
    auto results = top.find("results");
    if (results != top.end() && results->second.isArray() && !results->second.asArray().empty() &&
        results->second.asArray()[0].isDictionary()) {
      const auto& first = results->second.asArray()[0].asDictionary();
      auto notes = first.find("releaseNotes");
      if (notes != first.end() && notes->second.isString()) {
        releaseNotesText_ = notes->second.asString();
        auto v = first.find("version");
        // A missing or non-string version leaves it empty without failing the lookup.
        version_ = v != first.end() && v->second.isString() ? v->second.asString() : std::string();
        return;
      }
    }
  }
  // Every parse failure records the same error, with code 0 and an empty description.
  error_ = plat::Error::withDescription(kReleaseNotesErrorDomain, 0, "");
}

void VXReleaseNotesDownloadOperation::main() {
  auto url = plat::Url::parse(requestURL_);
  if (!url) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = plat::Error::withDescription(plat::kUrlErrorDomain, plat::UrlErrorBadUrl, "bad URL");
    return;
  }
  plat::NetworkActivity::shared().begin();
  plat::RunLoop loop;
  // Gathers the reply on this loop; one past the body's limit fails the
  // lookup with the body's error.
  auto loader = std::make_shared<plat::UrlReplyCollector>();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // This check runs under the same lock that cancel takes. A cancel that comes first ends the
    // lookup here; one that comes later finds the connection and cancels it.
    if (isCancelled()) {
      plat::NetworkActivity::shared().end();
      return;
    }
    loop_ = &loop;
    connection_ = plat::UrlConnection::create(plat::UrlRequest(*url), loader, &loop);
  }
  connection_->start();
  // The program's end cancels every connection still running, and a
  // cancelled connection says nothing more: the lookup ends with it.
  auto ended = [&] { return loader->isDone() || isCancelled() || connection_->isCancelled(); };
  while (!ended()) loop.runUntil(ended, 0.25);
  // Taken before the connection is dropped: a cancel that came from the connection and not from
  // the operation becomes the cancelled-URL error below.
  const bool connectionCancelled = !loader->isDone() && connection_->isCancelled();
  {
    // The loop goes with this call; the connection's thread may outlive it.
    std::lock_guard<std::mutex> lock(mutex_);
    connection_->leaveLoop();
    connection_.reset();
    loop_ = nullptr;
  }
  plat::NetworkActivity::shared().end();
  // A cancelled operation records no error.
  if (isCancelled()) return;
  if (connectionCancelled) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = plat::Error::withDescription(plat::kUrlErrorDomain, plat::UrlErrorCancelled, "cancelled");
    return;
  }
  if (loader->error()) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = loader->error();
    return;
  }
  // Only a complete reply with no collector error reaches the parser.
  readReply(loader->body().data());
}

void VXReleaseNotesDownloadOperation::cancel() {
  plat::Operation::cancel();
  std::lock_guard<std::mutex> lock(mutex_);
  if (connection_) connection_->cancel();
}

ReleaseNotesLookupFactory releaseNotesLookupFactory() {
  return [](const std::string& appId) -> std::shared_ptr<ReleaseNotesLookup> {
    return std::make_shared<VXReleaseNotesDownloadOperation>(appId);
  };
}

}  // namespace store

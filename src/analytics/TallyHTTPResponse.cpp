/*
 * Captures one HTTP outcome from a URL response, copying the status and the header fields with
 * their names folded to ASCII lower case. It round-trips the outcome through a property-list file.
 * saveToDisk always stores the status, and stores the body and headers only when they are
 * non-empty. readFromURL reads them back with defaults for missing keys and never restores the
 * error, which is not written.
 */
#include "analytics/TallyHTTPResponse.h"

#include "analytics/TallyUtil.h"
#include "platform/core/Ascii.h"
#include "platform/core/Value.h"
#include "platform/net/UrlResponse.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/PropertyList.h"

namespace analytics {

TallyHTTPResponse::TallyHTTPResponse(const plat::UrlResponse* response, std::string body,
                                     std::optional<plat::Error> error)
    : error_(std::move(error)) {
  // Without a response, the body passed in is dropped too and only the error is kept.
  if (!response) return;
  body_ = std::move(body);
  statusCode_ = static_cast<int32_t>(response->statusCode);
  // Lower-casing the names puts "Content-Type" and "content-type" on one key, and the later field
  // wins.
  for (const auto& field : response->headers.fields()) headers_[plat::asciiLower(field.first)] = field.second;
}

TallyHTTPResponse::TallyHTTPResponse(std::string body, int32_t statusCode, std::map<std::string, std::string> headers,
                                     std::optional<plat::Error> error)
    : body_(std::move(body)), statusCode_(statusCode), headers_(std::move(headers)), error_(std::move(error)) {}

std::string TallyHTTPResponse::description() const {
  return plat::format("status:%ld error:%@ body:%@", long(statusCode_),
                      error_ ? error_->localizedDescription() : std::string("(null)"), body_);
}

std::string TallyHTTPResponse::filePath(int64_t seconds) {
  return plat::format("%@/tallyResponse%d", TallyUtil::filePathDirectory(), seconds);
}

std::optional<std::string> TallyHTTPResponse::saveToDisk(double secondsSince1970) const {
  plat::Dictionary file{{"statusCode", plat::Value(int64_t(statusCode_))}};
  // The body is stored as data, not text, which is the form readFromURL looks for under "body".
  if (!body_.empty()) file["body"] = plat::Value(plat::Data(body_));
  if (!headers_.empty()) {
    plat::Dictionary headers;
    for (const auto& [name, value] : headers_) headers[name] = plat::Value(value);
    file["headers"] = plat::Value(std::move(headers));
  }
  // Fractional seconds are cut off, so two saves within the same second share one path.
  std::string path = filePath(static_cast<int64_t>(secondsSince1970));
  if (auto written = plat::writeFileAtomically(path, plat::writePropertyList(plat::Value(std::move(file))));
      !written.ok()) {
    TallyUtil::handleException(written.error());
    return std::nullopt;
  }
  // Only a file that was written gets marked to stay out of backups.
  TallyUtil::addSkipBackupAttributeToItemAtURL(path);
  return path;
}

TallyHTTPResponse TallyHTTPResponse::readFromURL(const std::string& path) {
  auto plist = plat::readPropertyListFile(path);
  // A missing file, or one whose root is not a dictionary, gives the default response with status
  // 0.
  if (!plist || !plist->isDictionary()) return {};
  const plat::Value& root = *plist;
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : root["headers"].asDictionary()) headers[name] = value.asString();
  // A body stored as anything other than data reads back as empty.
  std::string body = root["body"].isData() ? root["body"].asData().str() : std::string();
  return TallyHTTPResponse(std::move(body), static_cast<int32_t>(root["statusCode"].asInt()), std::move(headers),
                           std::nullopt);
}

}  // namespace analytics

/*
 * Reads Dropbox entry dictionaries, which use the service's snake_case keys, and archives them
 * under separate camelCase keys that only decode() reads, so the two key sets must not be mixed.
 * Three lookup helpers turn absent or mistyped keys into empty text, a null value or no date, so
 * every field gets a value. Dates are taken either as date values, which archives hold, or as text
 * in the service layout. A folder's "contents" recurse into nested entries by the same rules.
 */
#include "share/dropbox/DRMetadata.h"

#include "platform/core/HttpDate.h"

namespace share::dropbox {
namespace {

// An absent key and a non-string value both give empty text.
std::string metadataText(const plat::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? std::string() : it->second.isString() ? it->second.asString() : std::string();
}

// The function-local static null value lets the helper return a reference even when the key is
// missing.
const plat::Value& metadataValue(const plat::Dictionary& d, const char* key) {
  static const plat::Value none;
  auto it = d.find(key);
  return it == d.end() ? none : it->second;
}

// Archives store plat::Date values while service replies send text, so both are accepted; any
// other kind gives no date.
std::optional<double> metadataDate(const plat::Dictionary& d, const char* key) {
  const plat::Value& v = metadataValue(d, key);
  if (v.isDate()) return v.asDate().secondsSince1970;
  if (!v.isString()) return std::nullopt;
  return DRMetadata::parseDate(v.asString());
}

}  // namespace

// The fifth character from the end must be a zone sign, as the '+' in "... 22:31:20 +0000"; text
// shorter than six characters, or with a named zone, is refused before the RFC 1123 parser runs.
std::optional<double> DRMetadata::parseDate(const std::string& text) {
  // Fixed English names and a numeric zone, never the process locale.
  if (text.size() < 6 || (text[text.size() - 5] != '+' && text[text.size() - 5] != '-')) return std::nullopt;
  return plat::HttpDate::parse(text, plat::HttpDate::Layouts::Rfc1123);
}

DRMetadata::DRMetadata(const plat::Dictionary& d)
    : thumbnailExists_(metadataValue(d, "thumb_exists").asBool()),
      totalBytes_(metadataValue(d, "bytes").asInt()),
      lastModifiedDate_(metadataDate(d, "modified")),
      clientMtime_(metadataDate(d, "client_mtime")),
      path_(metadataText(d, "path")),
      isDirectory_(metadataValue(d, "is_dir").asBool()),
      hash_(metadataText(d, "hash")),
      humanReadableSize_(metadataText(d, "size")),
      root_(metadataText(d, "root")),
      icon_(metadataText(d, "icon")),
      rev_(metadataText(d, "rev")),
      revision_(metadataValue(d, "revision").asInt()),
      isDeleted_(metadataValue(d, "is_deleted").asBool()) {
  const plat::Value& contents = metadataValue(d, "contents");
  // When the key is absent, contents_ stays nullopt, while an empty array gives an empty vector,
  // so "not listed" and "empty folder" stay distinct.
  if (contents.isArray()) {
    contents_.emplace();
    // A non-dictionary element still becomes an entry, built from an empty dictionary, so the list
    // keeps the reply's length and order.
    for (const auto& entry : contents.asArray())
      contents_->push_back(DRMetadata(entry.isDictionary() ? entry.asDictionary() : plat::Dictionary{}));
  }
}

// Writes the camelCase keys that decode() reads back. Dates are written as date values and only
// when present, so on decode they take metadataDate's isDate branch.
plat::Dictionary DRMetadata::encode() const {
  plat::Dictionary a{{"thumbnailExists", thumbnailExists_}, {"totalBytes", static_cast<long long>(totalBytes_)},
                     {"path", path_},       {"isDirectory", isDirectory_},
                     {"hash", hash_},       {"humanReadableSize", humanReadableSize_},
                     {"root", root_},       {"icon", icon_},
                     {"rev", rev_},         {"revision", static_cast<long long>(revision_)},
                     {"isDeleted", isDeleted_}};
  if (lastModifiedDate_) a["lastModifiedDate"] = plat::Date{*lastModifiedDate_};
  if (clientMtime_) a["clientMtime"] = plat::Date{*clientMtime_};
  if (contents_) {
    plat::Array list;
    for (const auto& m : *contents_) list.push_back(m.encode());
    a["contents"] = std::move(list);
  }
  return a;
}

// The inverse of encode(). Nested contents decode recursively and follow the same
// absent-versus-empty rule as the service constructor.
DRMetadata DRMetadata::decode(const plat::Dictionary& a) {
  DRMetadata m;
  m.thumbnailExists_ = metadataValue(a, "thumbnailExists").asBool();
  m.totalBytes_ = metadataValue(a, "totalBytes").asInt();
  m.lastModifiedDate_ = metadataDate(a, "lastModifiedDate");
  m.clientMtime_ = metadataDate(a, "clientMtime");
  m.path_ = metadataText(a, "path");
  m.isDirectory_ = metadataValue(a, "isDirectory").asBool();
  m.hash_ = metadataText(a, "hash");
  m.humanReadableSize_ = metadataText(a, "humanReadableSize");
  m.root_ = metadataText(a, "root");
  m.icon_ = metadataText(a, "icon");
  m.rev_ = metadataText(a, "rev");
  m.revision_ = metadataValue(a, "revision").asInt();
  m.isDeleted_ = metadataValue(a, "isDeleted").asBool();
  const plat::Value& contents = metadataValue(a, "contents");
  if (contents.isArray()) {
    m.contents_.emplace();
    for (const auto& e : contents.asArray())
      m.contents_->push_back(decode(e.isDictionary() ? e.asDictionary() : plat::Dictionary{}));
  }
  return m;
}

// Text after the last slash: "/a/b.txt" gives "b.txt", a path without a slash comes back whole,
// and a trailing slash gives empty text.
std::string DRMetadata::filename() const {
  size_t slash = path_.find_last_of('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

}  // namespace share::dropbox

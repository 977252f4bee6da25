/*
 * Reads typed fields from an archived dictionary: each reader looks the key up through field,
 * checks the value's type, and on a mismatch records an error through fail and returns an empty,
 * false or zero value. Only the first failure is kept, so callers read every field and then check
 * status once. The optional readers return none for an absent or null key and otherwise call the
 * required reader, so a present value of the wrong type still fails.
 */
#include "analytics/detail/ArchiveFields.h"

#include <cmath>

namespace analytics::detail {

ArchiveFields::ArchiveFields(const plat::Value& archive, std::string record)
    : archive_(archive), record_(std::move(record)) {
  // A non-dictionary archive fails here; every later read then finds no field and returns a
  // default without replacing this error.
  if (!archive_.isDictionary()) fail("", "archive is not a dictionary");
}

void ArchiveFields::fail(const std::string& key, const std::string& why) {
  if (error_) return;
  // For example, record "Photo" and key "title" give: Photo "title": is not a string. The error
  // code is always 1.
  std::string where = key.empty() ? record_ : record_ + " \"" + key + "\"";
  error_ = plat::Error::withDescription(kTallyArchiveErrorDomain, 1, where + ": " + why);
}

plat::Result<void> ArchiveFields::status() const {
  if (error_) return *error_;
  return {};
}

// A key holding null counts as absent, for the required and the optional readers alike.
const plat::Value* ArchiveFields::field(const std::string& key) const {
  if (!archive_.isDictionary()) return nullptr;
  const auto& d = archive_.asDictionary();
  auto it = d.find(key);
  return it == d.end() || it->second.isNull() ? nullptr : &it->second;
}

std::string ArchiveFields::string(const std::string& key) {
  const plat::Value* v = field(key);
  if (!v || !v->isString()) {
    fail(key, "is not a string");
    return {};
  }
  return v->asString();
}

std::optional<std::string> ArchiveFields::optionalString(const std::string& key) {
  return field(key) ? std::optional<std::string>(string(key)) : std::nullopt;
}

plat::Date ArchiveFields::date(const std::string& key) {
  const plat::Value* v = field(key);
  // A date whose seconds are NaN or infinite is rejected like a wrong type.
  if (!v || !v->isDate() || !std::isfinite(v->asDate().secondsSince1970)) {
    fail(key, "is not a date");
    return {};
  }
  return v->asDate();
}

std::optional<plat::Date> ArchiveFields::optionalDate(const std::string& key) {
  return field(key) ? std::optional<plat::Date>(date(key)) : std::nullopt;
}

bool ArchiveFields::boolean(const std::string& key) {
  const plat::Value* v = field(key);
  if (!v || !v->isBool()) {
    fail(key, "is not a boolean");
    return false;
  }
  return v->asBool();
}

int32_t ArchiveFields::int32(const std::string& key) {
  const plat::Value* v = field(key);
  // Only Integer values pass, so a floating-point number fails; 2147483648 fails the range check.
  if (!v || v->type() != plat::Value::Type::Integer || v->asInt() < INT32_MIN || v->asInt() > INT32_MAX) {
    fail(key, "is not a 32-bit integer");
    return 0;
  }
  return static_cast<int32_t>(v->asInt());
}

int64_t ArchiveFields::int64(const std::string& key) {
  const plat::Value* v = field(key);
  if (!v || v->type() != plat::Value::Type::Integer) {
    fail(key, "is not an integer");
    return 0;
  }
  return v->asInt();
}

plat::Data ArchiveFields::data(const std::string& key) {
  const plat::Value* v = field(key);
  if (!v || !v->isData()) {
    fail(key, "is not data");
    return {};
  }
  return v->asData();
}

// Unlike the other optional readers, this one checks the type itself and returns none after
// recording the failure.
std::optional<plat::Dictionary> ArchiveFields::optionalDictionary(const std::string& key) {
  const plat::Value* v = field(key);
  if (!v) return std::nullopt;
  if (!v->isDictionary()) {
    fail(key, "is not a dictionary");
    return std::nullopt;
  }
  return v->asDictionary();
}

}  // namespace analytics::detail

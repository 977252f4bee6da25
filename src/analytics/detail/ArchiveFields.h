#pragma once
// Typed reads of the fields of an archived record (a dictionary of values).
// Reads return a plain value; the first field of the wrong type is kept as
// the reader's error, naming the record and the key, and `status()` says
// whether every read held. An absent or null optional field is none. Shared
// by every record the client stores.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace analytics::detail {

inline constexpr const char* kTallyArchiveErrorDomain = "TallyArchiveErrorDomain";

class ArchiveFields {
 public:
  ArchiveFields(const plat::Value& archive, std::string record);

  std::string string(const std::string& key);
  std::optional<std::string> optionalString(const std::string& key);
  plat::Date date(const std::string& key);
  std::optional<plat::Date> optionalDate(const std::string& key);
  bool boolean(const std::string& key);
  // A whole number inside the 32-bit range.
  int32_t int32(const std::string& key);
  int64_t int64(const std::string& key);
  plat::Data data(const std::string& key);
  std::optional<plat::Dictionary> optionalDictionary(const std::string& key);

  // Records a failure of the record's own rules (the first one counts).
  void fail(const std::string& key, const std::string& why);
  plat::Result<void> status() const;

 private:
  const plat::Value* field(const std::string& key) const;
  plat::Value archive_;
  std::string record_;
  std::optional<plat::Error> error_;
};

}  // namespace analytics::detail

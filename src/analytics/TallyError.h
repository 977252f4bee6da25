#pragma once
// One logged error of a session: its id within the session, when it was
// logged, the caller's id string and message, the exception text, the kind
// (1 error object, 2 exception, 3 crash) and the crash report taken with it.
// Archived with the session as a dictionary of the keys "errorID", "date",
// "errorString", "errorMessage", "exceptionString", "errorType" and
// "reportData". Made and encoded on the agent queue.

#include <memory>
#include <optional>
#include <string>

#include "analytics/TallyProtocolData.h"
#include "platform/core/Clock.h"
#include "platform/core/Result.h"
#include "platform/core/Value.h"

namespace analytics {

class TallyError {
 public:
  // A new record logged now, with the next error id of the session.
  explicit TallyError(const plat::Clock& clock = *plat::SystemClock::shared());

  static std::shared_ptr<TallyError> errorWithString(std::optional<std::string> errorString,
                                                     std::optional<std::string> message,
                                                     std::optional<std::string> exceptionString, int errorType,
                                                     plat::Data reportData,
                                                     const plat::Clock& clock = *plat::SystemClock::shared());

  // The record kept in an archive dictionary; it keeps its stored id.
  static plat::Result<std::shared_ptr<TallyError>> fromArchive(const plat::Value& archive);
  plat::Value archive() const;

  // Appends the error's report entry; absent texts are written empty.
  void appendToData(Bytes& data) const;
  std::string description() const;

  int errorID() const { return errorID_; }
  void setErrorID(int id) { errorID_ = id; }
  plat::Date date() const { return date_; }
  void setDate(plat::Date d) { date_ = d; }
  const std::optional<std::string>& errorString() const { return errorString_; }
  void setErrorString(std::optional<std::string> s) { errorString_ = std::move(s); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  void setErrorMessage(std::optional<std::string> s) { errorMessage_ = std::move(s); }
  const std::optional<std::string>& exceptionString() const { return exceptionString_; }
  void setExceptionString(std::optional<std::string> s) { exceptionString_ = std::move(s); }
  int errorType() const { return errorType_; }
  void setErrorType(int t) { errorType_ = t; }
  const plat::Data& reportData() const { return reportData_; }
  void setReportData(plat::Data d) { reportData_ = std::move(d); }

 private:
  struct FromArchive {};
  explicit TallyError(FromArchive) {}
  int errorID_ = 0;
  plat::Date date_;
  std::optional<std::string> errorString_;
  std::optional<std::string> errorMessage_;
  std::optional<std::string> exceptionString_;
  int errorType_ = 0;
  plat::Data reportData_;
};

}  // namespace analytics

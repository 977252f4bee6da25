/*
 * Builds an error-log record and moves it through three forms: the archive dictionary, the binary
 * report encoding and a readable description. New records take the next error counter value and
 * the current wall-clock time. Records rebuilt from an archive restore their stored identifier and
 * date instead of drawing new ones.
 */
#include "analytics/TallyError.h"

#include "analytics/TallyAutoIncrement.h"
#include "analytics/detail/ArchiveFields.h"
#include "platform/core/Format.h"

namespace analytics {

// Each record made this way consumes one value of the shared error counter.
TallyError::TallyError(const plat::Clock& clock)
    : errorID_(TallyAutoIncrement::instance().nextCountFor(TallyAutoIncrement::kErrorKey)),
      date_{clock.wallNow()} {}

std::shared_ptr<TallyError> TallyError::errorWithString(std::optional<std::string> errorString,
                                                        std::optional<std::string> message,
                                                        std::optional<std::string> exceptionString, int errorType,
                                                        plat::Data reportData, const plat::Clock& clock) {
  auto e = std::make_shared<TallyError>(clock);
  e->errorString_ = std::move(errorString);
  e->errorMessage_ = std::move(message);
  e->exceptionString_ = std::move(exceptionString);
  e->errorType_ = errorType;
  e->reportData_ = std::move(reportData);
  return e;
}

plat::Result<std::shared_ptr<TallyError>> TallyError::fromArchive(const plat::Value& archive) {
  detail::ArchiveFields fields(archive, "TallyError");
  // The private `FromArchive` constructor is used so that rebuilding a record does not advance the
  // error counter.
  std::shared_ptr<TallyError> e(new TallyError(FromArchive{}));
  e->errorID_ = fields.int32("errorID");
  e->date_ = fields.date("date");
  e->errorString_ = fields.optionalString("errorString");
  e->errorMessage_ = fields.optionalString("errorMessage");
  e->exceptionString_ = fields.optionalString("exceptionString");
  e->errorType_ = fields.int32("errorType");
  e->reportData_ = fields.data("reportData");
  // If any required field fails to read, the error status is returned and the partially filled
  // record is discarded.
  VX_TRY(fields.status());
  return e;
}

plat::Value TallyError::archive() const {
  plat::Dictionary d;
  d["errorID"] = errorID_;
  d["date"] = date_;
  // Absent optional strings are left out of the dictionary, and `fromArchive` reads them back as
  // absent.
  if (errorString_) d["errorString"] = *errorString_;
  if (errorMessage_) d["errorMessage"] = *errorMessage_;
  if (exceptionString_) d["exceptionString"] = *exceptionString_;
  d["errorType"] = errorType_;
  d["reportData"] = reportData_;
  return d;
}

void TallyError::appendToData(Bytes& data) const {
  // The field order here is the wire layout: the ID, the timestamp, three strings (an absent one
  // is sent as empty), then the type byte.
  TallyProtocolData::appendUshort(static_cast<uint32_t>(errorID_), data);
  TallyProtocolData::appendTimestamp(date_, data);
  TallyProtocolData::appendString(errorString_.value_or(""), data);
  TallyProtocolData::appendString(errorMessage_.value_or(""), data);
  TallyProtocolData::appendString(exceptionString_.value_or(""), data);
  TallyProtocolData::appendByte(errorType_, data);
  // A flag byte, 0 or 1, tells the reader whether the report-data field follows; empty report data
  // is not sent at all.
  if (reportData_.bytes.empty()) {
    TallyProtocolData::appendByte(0, data);
  } else {
    TallyProtocolData::appendByte(1, data);
    TallyProtocolData::appendLargeData(reportData_.bytes, data);
  }
}

std::string TallyError::description() const {
  return plat::format("errorLogId[%d] errorTime[%@] errorId[%@] errorMessage[%@] exception[%@] type[%d]", errorID_,
                      plat::Value(date_), plat::Value(errorString_.value_or("(null)")),
                      plat::Value(errorMessage_.value_or("(null)")), plat::Value(exceptionString_.value_or("(null)")),
                      errorType_);
}

}  // namespace analytics

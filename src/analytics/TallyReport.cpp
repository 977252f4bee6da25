/*
 * Writes the upload report header field by field through TallyProtocolData and then appends the
 * already-encoded session entries unchanged. It ends with a 32-bit checksum from
 * TallyUtil::dataChecksum over every byte written before it. currentDeviceProperties supplies the
 * header's device pairs: fixed keys with the model, system version, compile-time architecture and
 * truncated screen size.
 */
#include "analytics/TallyReport.h"

#include <cmath>

#include "analytics/TallyUtil.h"

namespace analytics {

namespace {

// The architecture this agent was built for.
const char* buildArchitecture() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__arm__)
  return "arm32";
#elif defined(__i386__)
  return "i386";
#else
  return "unknown";
#endif
}

std::string wholePoints(double v) {
  // NaN, infinities, zero and negative values all become "0". Other values are truncated, so 414.9
  // gives "414".
  if (!std::isfinite(v) || v <= 0) return "0";
  return std::to_string(static_cast<long long>(std::trunc(v)));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> TallyReportHeader::currentDeviceProperties(double screenWidth,
                                                                                           double screenHeight) {
  return {{"device.model.1", TallyUtil::devicePlatform()},
          {"device.os.version", TallyUtil::systemVersion()},
          {"device.arch", buildArchitecture()},
          {"scr.width", wholePoints(screenWidth)},
          {"scr.height", wholePoints(screenHeight)}};
}

Bytes TallyReport::build(const TallyReportHeader& h, const std::vector<Bytes>& sessionEntries) {
  using P = TallyProtocolData;
  Bytes out;
  P::appendUshort(TallyReportHeader::kProtocolVersion, out);
  P::appendUshort(0, out);
  P::appendLong(0, out);
  P::appendUshort(0, out);
  P::appendUshort(h.tablet ? 8 : 2, out);
  P::appendUshort(TallyReportHeader::kAgentVersion, out);
  P::appendTimestamp(h.reportTime, out);
  P::appendString(h.apiKey, out);
  P::appendString(h.appVersion, out);

  // This count is written before the entries, so it has to match the three presence checks below
  // exactly. Each entry is a u16 type tag followed by its value.
  int identifiers = (h.advertisingIdentifier ? 1 : 0) + (h.vendorIdentifier ? 1 : 0) + (h.macDigest ? 1 : 0);
  P::appendUshort(static_cast<uint32_t>(identifiers), out);
  if (h.advertisingIdentifier) {
    P::appendUshort(7, out);
    P::appendString(h.advertisingIdentifier, out);
  }
  if (h.vendorIdentifier) {
    P::appendUshort(6, out);
    P::appendString(h.vendorIdentifier, out);
  }
  if (h.macDigest) {
    P::appendUshort(4, out);
    P::appendShortData(*h.macDigest, out);
  }

  P::appendByte(0, out);
  P::appendBoolean(h.previousReportDelivered, out);
  P::appendTimestamp(h.firstRunTime, out);
  P::appendTimestamp(h.sessionStart, out);
  P::appendUshort(h.deviceProperties.size(), out);
  for (const auto& [key, value] : h.deviceProperties) {
    P::appendString(key, out);
    P::appendString(value, out);
  }
  P::appendUshort(0, out);
  P::appendBoolean(h.pushToken.has_value(), out);
  // The boolean tells the reader whether a token string follows; when it is false, nothing more is
  // written for the token.
  if (h.pushToken) P::appendString(h.pushToken, out);

  P::appendUshort(h.launchOptions.size(), out);
  for (const auto& [key, value] : h.launchOptions) {
    P::appendString(key, out);
    // An array writes one description per element. Any other value writes its own description with
    // a count of 1.
    if (value.isArray()) {
      P::appendUshort(value.asArray().size(), out);
      for (const auto& item : value.asArray()) P::appendString(item.description(), out);
    } else {
      P::appendUshort(1, out);
      P::appendString(value.description(), out);
    }
  }

  P::appendUshort(sessionEntries.size(), out);
  for (const auto& entry : sessionEntries) out.insert(out.end(), entry.begin(), entry.end());
  // The checksum is computed over out before it is appended. It covers everything from the
  // protocol version through the last session entry, but not itself.
  P::appendInt(TallyUtil::dataChecksum(out), out);
  return out;
}

}  // namespace analytics

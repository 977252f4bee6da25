#pragma once
// The analytics client's one public entry: class operations that check
// their arguments, keep the settings and forward the work to the agent
// (which does it on the agent queue). Main thread; nothing here waits for
// the agent queue but `endSession`. Operations that do real work catch
// whatever is thrown inside them and hand it to the client's guard.

#include <optional>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/Value.h"

namespace plat {
class Error;
class ViewController;
}  // namespace plat

namespace analytics {

class Tally {
 public:
  Tally() = delete;

  static void setAppVersion(const std::string& version);
  static void setLaunchOptions(const plat::Dictionary& options);
  static void parsePropertyList(const plat::Value& object);
  static void parseDictionary(const plat::Dictionary& dictionary);
  static std::string getTallyAgentVersion();
  static void setLogLevel(int level);
  static void setDebugLogEnabled(bool enabled);
  static int sessionContinueSeconds();
  static void setSessionContinueSeconds(int seconds);
  static void setMaxSessionsSaved(int count);

  // Once per process. An empty key arms the crash reporter (when enabled)
  // and starts nothing else: no session, no stored reports.
  static void startSession(const std::string& apiKey);
  static void startSession(const std::string& apiKey, const plat::Dictionary& options);
  static void createAndSendSession();

  // Lifetime handlers (registered by `startSession` for the application's notifications).
  static void applicationWillResignActive();
  static void applicationWillEnterForeground();
  static void applicationDidBecomeActive();
  static void endSession();
  static void pauseSession();
  static void pauseBackgroundSession();

  static void logEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters = std::nullopt,
                       bool timed = false);
  static void endTimedEvent(const std::string& name, const std::optional<plat::Dictionary>& parameters);
  static void logError(const std::string& errorId, const std::string& message, const plat::Exception* exception);
  static void logError(const std::string& errorId, const std::string& message, const plat::Error* error);
  // Counts the page views of a navigation controller (Tally's proxy goes in
  // front of its delegate); other screens are left alone.
  static void logAllPageViews(plat::ViewController& controller);
  static void logPageView();

  static void setLatitude(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy);
  static void setUserID(const std::string& userID);
  static void setEventLoggingEnabled(bool enabled);
  static void setServerURL(const std::string& url);
  static void setAppCloudServerToStaging(bool staging);
  static void setSecureTransportEnabled(bool enabled);
  static void setCrashReportingEnabled(bool enabled);
  static void setSessionReportsOnCloseEnabled(bool enabled);
  static void setSessionReportsOnPauseEnabled(bool enabled);
  static void setBackgroundSessionEnabled(bool enabled);
  static void setGender(const std::string& gender);
  static void setAge(int age);
  static void setPushToken(const std::string& token);
  static void setShowErrorInLogEnabled(bool enabled);
  static bool sendUsageInfo() { return true; }

  // Tears the client down: agent, upload queue, file cache, settings,
  // observers, the network monitor and the event recorder.
  static void shutdown();
  // Whether the agent runs (started and not yet shut down).
  static bool isRunning();
};

}  // namespace analytics

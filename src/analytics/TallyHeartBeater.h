#pragma once
// Posts "TallyHeartBeatNotification" on a repeating timer of the run loop it
// was started on (the main loop, every 1.0 s, as the facade starts it).
// Destroying it stops the timer.

#include <memory>
#include <mutex>

namespace plat {
class RunLoop;
class Timer;
class NotificationCenter;
}  // namespace plat

namespace analytics {

class TallyHeartBeater {
 public:
  static constexpr const char* kNotification = "TallyHeartBeatNotification";

  TallyHeartBeater(plat::RunLoop& loop, plat::NotificationCenter& center) : loop_(loop), center_(center) {}
  ~TallyHeartBeater();
  TallyHeartBeater(const TallyHeartBeater&) = delete;
  TallyHeartBeater& operator=(const TallyHeartBeater&) = delete;

  // The process's beater on the main loop, made and started once; later
  // calls return it and ignore their interval.
  static TallyHeartBeater& createAndStartInstance(double interval);
  // The process's beater, or null.
  static TallyHeartBeater* instance();
  static void cleanup();

  // Schedules the repeating timer, replacing an earlier one.
  void start(double interval);
  void heartBeat();

 private:
  plat::RunLoop& loop_;
  plat::NotificationCenter& center_;
  std::shared_ptr<plat::Timer> timer_;
};

}  // namespace analytics

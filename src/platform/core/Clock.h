#pragma once
// Time sources. The program runs on `SystemClock`; tests put a
// `VirtualClock` under the main run loop and move it on by hand.

#include <atomic>
#include <memory>

namespace plat {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds; only differences matter.
  virtual double now() const = 0;
  // Wall-clock seconds since 1970 (what the phone's dates hold).
  virtual double wallNow() const = 0;
  virtual bool isVirtual() const { return false; }
};

class SystemClock final : public Clock {
 public:
  double now() const override;
  double wallNow() const override;
  static std::shared_ptr<SystemClock> shared();
};

// Time that moves only when told. Thread-safe to read.
class VirtualClock final : public Clock {
 public:
  // Starts at monotonic 1000 s and at the given wall time.
  explicit VirtualClock(double wallStart = 1.7e9) : wallOffset_(wallStart - 1000.0) {}
  double now() const override { return now_.load(); }
  double wallNow() const override { return now_.load() + wallOffset_; }
  bool isVirtual() const override { return true; }
  // Moves time to `t` (never backwards).
  void setNow(double t);
  void advance(double seconds) { setNow(now() + seconds); }

 private:
  std::atomic<double> now_{1000.0};
  double wallOffset_;
};

}  // namespace plat

#pragma once
// The shared progress box of the sharing subsystem, as the home screen's
// review mode (and, through the shell, any screen below the shell) uses it.

#include <string>

namespace share {

class ShareProgressService {
 public:
  virtual ~ShareProgressService() = default;
  // Shows the box on the key window with `message`.
  virtual void showUpdateProgress(const std::string& message) = 0;
  // Changes the message; with `closable` a tap closes the box.
  virtual void updateMessage(const std::string& message, bool closable) = 0;
  virtual void removeProgress(bool animated) = 0;
  // Shows the finished mark and closes the box 2 s later.
  virtual void progressFinished() = 0;
  // Whether the box, or any of its views or its tap-to-close, is on the
  // window (a closing animation included).
  virtual bool isShown() const { return false; }
};

// Stands in while no progress box is wired in.
class NullShareProgressService final : public ShareProgressService {
 public:
  void showUpdateProgress(const std::string&) override {}
  void updateMessage(const std::string&, bool) override {}
  void removeProgress(bool) override {}
  void progressFinished() override {}
};

}  // namespace share
